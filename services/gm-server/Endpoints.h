#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/gm-server/FormBody.h"

namespace GmServer {

// What one field of an endpoint's form must hold.
enum class FieldKind {
    Text,           // well-formed UTF-8, may be empty
    NonEmptyText,   // well-formed UTF-8, not empty
    Integer,        // decimal, from `low` to `high`
    Decimal,        // a finite decimal number ("1.5", "-2")
    Flag,           // "0" or "1"
    JsonObject,     // JSON text of an object
    ProgressSteps,  // JSON list of {"stepName", "stepCount", "stepDuration", "status"}
};

struct FieldRule {
    std::string_view name;
    FieldKind kind;
    bool required = true;
    int code = 1;  // the return code when the field is missing or malformed
    int64_t low = INT64_MIN;
    int64_t high = INT64_MAX;
};

// Whether a request names its player ("playerId", a registered player of its game).
enum class PlayerRule { None, Optional, Required };

// One endpoint of the service: its name (the last path segment, and the name of its report
// table) and the fields it takes after clientApiVersion, secretKey and gameId.
struct Endpoint {
    std::string_view name;
    PlayerRule player;
    std::span<const FieldRule> fields;
};

std::span<const Endpoint> Endpoints();
const Endpoint* FindEndpoint(std::string_view name);

// The first rule of the endpoint's fields that the form breaks: its return code and a
// message naming the field; nothing when the form keeps them all.
struct FieldProblem {
    int code = 1;
    std::string message;
};
std::optional<FieldProblem> CheckFields(const Endpoint& endpoint, const Fields& fields);

// The whole text as a decimal 64-bit integer.
std::optional<int64_t> ParseInteger(const std::string* text);

}  // namespace GmServer
