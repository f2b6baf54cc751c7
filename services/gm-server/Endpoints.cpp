/*
 * Describes the endpoints and their form fields as constant tables and checks requests against
 * them. FindEndpoint looks up a row by name, and CheckFields walks that row's rules, passing each
 * value present to Broken, which judges it by kind. The first problem ends the check, so the order
 * of the rules decides what is reported. Fields without a rule are not looked at.
 */
#include "services/gm-server/Endpoints.h"

#include <charconv>
#include <cmath>

#include "engine/core/StrictJson.h"
#include "foundation/json/Utf8.h"

namespace GmServer {

namespace {

using enum FieldKind;

// Members left out of a rule take the defaults of FieldRule. An optional field may be absent, but
// once sent it has to satisfy its kind.
constexpr FieldRule InitializeFields[] = {
    {.name = "deviceId", .kind = NonEmptyText},
    {.name = "platform", .kind = Integer, .required = false},
    {.name = "environment", .kind = Integer, .required = false},
    {.name = "userAge", .kind = Integer, .required = false},
    {.name = "lang", .kind = Text, .required = false},
    {.name = "deviceModel", .kind = Text, .required = false},
    {.name = "deviceOs", .kind = Text, .required = false},
    {.name = "clientVersion", .kind = Decimal, .required = false},
    {.name = "advertiserId", .kind = Text, .required = false},
};
constexpr FieldRule PerformanceFields[] = {
    {.name = "deviceModel", .kind = Text},
    {.name = "deviceOs", .kind = Text, .required = false},
    {.name = "qualitySetting", .kind = Integer, .low = 1, .high = 10},
    {.name = "initialFps", .kind = Integer, .low = -1, .high = 100000},
    {.name = "finalFps", .kind = Integer, .low = -1, .high = 100000},
};
constexpr FieldRule ProgressFields[] = {
    {.name = "progress", .kind = ProgressSteps},
};
// Zero is refused for duration, while the three counters accept it and refuse negative numbers.
constexpr FieldRule SessionFields[] = {
    {.name = "duration", .kind = Integer, .low = 1, .high = INT32_MAX},
    {.name = "rewardedWatched", .kind = Integer, .required = false, .low = 0},
    {.name = "interstitialWatched", .kind = Integer, .required = false, .low = 0},
    {.name = "bannerWatched", .kind = Integer, .required = false, .low = 0},
    {.name = "impressionData", .kind = JsonObject, .required = false},
};
constexpr FieldRule PaymentFields[] = {
    {.name = "isSubscription", .kind = Flag},
    {.name = "receipt", .kind = NonEmptyText, .code = 4},
    {.name = "price", .kind = Decimal, .required = false},
    {.name = "currency", .kind = Text, .required = false},
    {.name = "userInitiated", .kind = Flag},
};
constexpr FieldRule PushFields[] = {
    {.name = "pushToken", .kind = NonEmptyText},
};
constexpr FieldRule AdvertiserFields[] = {
    {.name = "advertiserId", .kind = NonEmptyText},
};
// The limits are the full 32-bit range. Values are parsed as 64-bit, so a larger one is refused
// here and not cut down.
constexpr FieldRule AbTestFields[] = {
    {.name = "abTestId", .kind = Integer, .low = INT32_MIN, .high = INT32_MAX},
    {.name = "abTestGroup", .kind = Integer, .low = INT32_MIN, .high = INT32_MAX},
};

// CheckFields does not read the player rule; it judges the fields alone.
constexpr Endpoint Table[] = {
    {"initialize", PlayerRule::None, InitializeFields},
    {"performance", PlayerRule::Optional, PerformanceFields},
    {"updatePlayerProgress", PlayerRule::Required, ProgressFields},
    {"updateSession", PlayerRule::Required, SessionFields},
    {"payment", PlayerRule::Required, PaymentFields},
    {"updatePlayerPushAttributes", PlayerRule::Required, PushFields},
    {"updatePlayerAdvertiserId", PlayerRule::Required, AdvertiserFields},
    {"updatePlayerAbTestAttributes", PlayerRule::Required, AbTestFields},
};

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // A length of 0 marks an invalid sequence at this position; otherwise the loop jumps to
        // the start of the next one. Empty text passes.
        const std::size_t length = KorvexUtils::Utf8::SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool IsDecimal(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent: for "1e5" parsing stops at the e, so at differs from end
    // and the text is refused. A leading plus sign or space fails as well.
    const auto [at, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // isfinite is needed because from_chars also accepts spellings such as "inf" and "nan".
    return !text.empty() && error == std::errc() && at == end && std::isfinite(value);
}

bool IsStep(const Engine::Value& step) {
    const Engine::Value* name = step.Find("stepName");
    if (!step.IsMap() || name == nullptr || !name->IsString() || name->AsString().empty())
        return false;
    // Members other than stepName and these three are ignored.
    for (const char* member : {"stepCount", "stepDuration", "status"}) {
        const Engine::Value* number = step.Find(member);
        if (number == nullptr || !number->IsInt()) return false;
    }
    return true;
}

// Why the value breaks the rule ("is not an integer from 1 to 10"), or nothing.
std::optional<std::string> Broken(const FieldRule& rule, const std::string& value) {
    // Each reason continues a sentence that CheckFields begins with the field name, as in
    // "userInitiated is not 0 or 1".
    switch (rule.kind) {
        case Text:
            if (!IsUtf8(value)) return "is not valid UTF-8";
            break;
        case NonEmptyText:
            if (value.empty()) return "is empty";
            if (!IsUtf8(value)) return "is not valid UTF-8";
            break;
        case Integer: {
            const std::optional<int64_t> number = ParseInteger(&value);
            if (!number || *number < rule.low || *number > rule.high) {
                // A bound at the 64-bit limit counts as no bound and is left out of the message.
                // With low 0 and high INT64_MAX the text is "is not an integer from 0".
                std::string range =
                    rule.low == INT64_MIN ? "" : " from " + std::to_string(rule.low);
                if (rule.high != INT64_MAX) range += " to " + std::to_string(rule.high);
                return "is not an integer" + range;
            }
            break;
        }
        case Decimal:
            if (!IsDecimal(value)) return "is not a decimal number";
            break;
        case Flag:
            // The comparison is exact, so "true" and "01" are refused.
            if (value != "0" && value != "1") return "is not 0 or 1";
            break;
        case JsonObject: {
            std::string error;
            const auto object = Engine::StrictJson::Read(value, rule.name, error);
            // The reader's own error text is dropped; the caller learns just that the value is no
            // object.
            if (!object || !object->IsMap()) return "is not a JSON object";
            break;
        }
        case ProgressSteps: {
            std::string error;
            const auto list = Engine::StrictJson::Read(value, rule.name, error);
            if (!list || !list->IsList()) return "is not a JSON list";
            // An empty list passes, as there is no step to refuse.
            for (const Engine::Value& step : list->AsList()) {
                if (!IsStep(step))
                    return "has a step without a stepName and integer stepCount, stepDuration "
                           "and status";
            }
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::span<const Endpoint> Endpoints() {
    return Table;
}

const Endpoint* FindEndpoint(std::string_view name) {
    for (const Endpoint& endpoint : Table) {
        if (endpoint.name == name) return &endpoint;
    }
    return nullptr;
}

std::optional<FieldProblem> CheckFields(const Endpoint& endpoint, const Fields& fields) {
    for (const FieldRule& rule : endpoint.fields) {
        const std::string* value = Find(fields, rule.name);
        // A field sent empty is not missing. For an optional integer, "" goes on to Broken and is
        // refused, while for optional text it passes.
        if (value == nullptr) {
            if (!rule.required) continue;
            return FieldProblem{rule.code, std::string(rule.name) + " is missing"};
        }
        if (auto why = Broken(rule, *value))
            return FieldProblem{rule.code, std::string(rule.name) + " " + *why};
    }
    return std::nullopt;
}

std::optional<int64_t> ParseInteger(const std::string* text) {
    // Null is accepted so that the result of Find can be passed in directly, with an absent field
    // giving no number.
    if (text == nullptr) return std::nullopt;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, value);
    // The whole text has to be the number: "12a" stops before the a, and a value beyond 64 bits
    // sets error. "-7" is accepted, "+7" and " 7" are not.
    if (text->empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

}  // namespace GmServer
