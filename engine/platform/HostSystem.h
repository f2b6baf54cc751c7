#pragma once

// What Application and Preferences ask of the system under them. The desktop's answers are in
// HostSystem.cpp, the browser's in web/HostSystemWeb.cpp.

#include <string>

#include "engine/platform/Application.h"

namespace Engine::HostSystem {

// The user's locale name or language tag ("de_DE.UTF-8", "pt-BR"); empty when none is set.
// The desktop reads LC_ALL, else LC_MESSAGES, else LANG; the browser its language setting.
std::string LocaleName();

// The system's claim about the network (see Application::InternetReachability).
NetworkReachability Reachability();

// Hands a checked http or https URL to the system's opener (xdg-open on the desktop, a new
// tab in the browser). False, with the reason logged, when it did not take it.
bool OpenUrl(const std::string& url);

// Makes the files written so far outlast the process: nothing to do on the desktop, where a
// write is on disk when it returns; the browser copies its in-memory user data folder to
// its own storage.
void PersistWrites();

}  // namespace Engine::HostSystem
