/*
 * Reports a missing singleton by its readable type name, turning the runtime type information into
 * text for the engine's error log.
 */
#include "foundation/singleton/SingletonBehaviour.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/Log.h"

namespace KorvexUtils::Detail {

namespace {

// The type's name with its namespaces, "Game::Scripts::Controllers::GameController".
std::string FullName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // __cxa_demangle returns a malloc'ed buffer, hence the std::free deleter; if it fails, the
    // mangled name is used instead.
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void LogMissingInstance(const std::type_info& type) {
    Engine::Log::Error("An instance of " + FullName(type) +
                       " is needed in the scene, but there is none.");
}

}  // namespace KorvexUtils::Detail
