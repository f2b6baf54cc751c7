#pragma once

#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace KorvexGM {

class KorGmWebRequest;

// How the reports judge a completed exchange with the GM service, and how they write the
// values they must not show whole.
namespace ReportReply {

// The service cannot have taken the report: no reply arrived (refused, time-out, stall, TLS),
// it failed (5xx) or asked to be called less often (429). Such reports are kept and retried.
bool IsServiceFailure(long status);

// Status 200 and the envelope's verdict; `parsed` gets the reply object (or null).
bool IsAccepted(const KorGmWebRequest& request, Engine::Value& parsed);

// A receipt or token shortened for a log: its first characters and its length.
std::string Shorten(std::string_view secret);

}  // namespace ReportReply

}  // namespace KorvexGM
