#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/StrictJson.h"
#include "engine/core/Value.h"
#include "foundation/json/JsonText.h"

// The record serializer: plain records to compact JSON objects and back.
//
// A record lists the members that are written, in order, with a static JsonFields():
//
//     struct PlayerProgress {
//         std::string stepName;
//         int32_t stepCount = 0;
//         static constexpr auto JsonFields() {
//             return std::tuple{RecordJson::Field{"stepName", &PlayerProgress::stepName},
//                               RecordJson::Field{"stepCount", &PlayerProgress::stepCount}};
//         }
//     };
//
// Members may be bool, integers, enums (as their number), float, double, std::string,
// Engine::Value, other records, std::optional and std::vector of any of these. A type that
// needs code to take its JSON form (a map kept as two arrays, say) instead has the members
// `Engine::Value ToJsonValue() const` and `bool FromJsonValue(const Engine::Value&)`.
namespace KorvexUtils::RecordJson {

// One written member of a record: its JSON name and the member.
template <class Record, class Member>
struct Field {
    std::string_view name;
    Member Record::*member;
};

template <class Record, class Member>
Field(std::string_view, Member Record::*) -> Field<Record, Member>;

template <class T>
concept IsRecord = requires {
    T::JsonFields();
};

template <class T>
concept HasJsonForm = requires(const T& in, T& out, const Engine::Value& value) {
    { in.ToJsonValue() } -> std::same_as<Engine::Value>;
    { out.FromJsonValue(value) } -> std::same_as<bool>;
};

namespace Detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class>
inline constexpr bool Unsupported = false;

// The double that prints like the float: 0.1f is written as 0.1, not 0.10000000149011612.
double FloatToDouble(float value);

template <std::integral T>
bool ReadInteger(const Engine::Value& value, T& target) {
    int64_t number;
    if (value.IsInt()) {
        number = value.AsInt();
    } else if (value.IsDouble()) {
        const double d = value.AsDouble();
        // Whole doubles within the 64-bit range only (2^63 is the first one above it).
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || std::trunc(d) != d)
            return false;
        number = static_cast<int64_t>(d);
    } else {
        return false;
    }
    if (!std::in_range<T>(number)) return false;
    target = static_cast<T>(number);
    return true;
}

}  // namespace Detail

// The JSON form of a value. An absent optional is written as its type's default, so an
// absent string as the empty string.
template <class T>
Engine::Value ToValue(const T& value) {
    using Engine::Value;
    if constexpr (std::is_same_v<T, Value>) {
        return value;
    } else if constexpr (HasJsonForm<T>) {
        return value.ToJsonValue();
    } else if constexpr (IsRecord<T>) {
        Value::Map map;
        std::apply(
            [&](const auto&... field) {
                map.reserve(sizeof...(field));
                (map.emplace_back(std::string(field.name), ToValue(value.*(field.member))), ...);
            },
            T::JsonFields());
        return Value(std::move(map));
    } else if constexpr (std::is_same_v<T, bool>) {
        return Value(value);
    } else if constexpr (std::is_enum_v<T>) {
        return ToValue(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(int64_t)) {
            if (!std::in_range<int64_t>(value)) return Value(static_cast<double>(value));
        }
        return Value(static_cast<int64_t>(value));
    } else if constexpr (std::is_same_v<T, float>) {
        return Value(Detail::FloatToDouble(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return Value(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Value(value);
    } else if constexpr (Detail::IsOptional<T>::value) {
        return value ? ToValue(*value) : ToValue(typename T::value_type{});
    } else if constexpr (Detail::IsVector<T>::value) {
        Value::List list;
        list.reserve(value.size());
        for (const auto& item : value)
            list.push_back(ToValue(item));
        return Value(std::move(list));
    } else {
        static_assert(Detail::Unsupported<T>, "this type has no JSON form: give it JsonFields()");
    }
}

// Reads a JSON value into target. A record takes the members found by name and keeps the
// others; a member of the wrong kind, or a number out of the member's range, is skipped. A
// null makes an optional absent. Returns false, with target unchanged, when the value does not
// fit target's type at all.
template <class T>
bool FromValue(const Engine::Value& value, T& target) {
    if constexpr (std::is_same_v<T, Engine::Value>) {
        target = value;
        return true;
    } else if constexpr (HasJsonForm<T>) {
        return target.FromJsonValue(value);
    } else if constexpr (IsRecord<T>) {
        if (!value.IsMap()) return false;
        std::apply(
            [&](const auto&... field) {
                auto read = [&](const auto& f) {
                    if (const Engine::Value* member = value.Find(f.name))
                        FromValue(*member, target.*(f.member));
                };
                (read(field), ...);
            },
            T::JsonFields());
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.IsBool()) return false;
        target = value.AsBool();
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> number;
        if (!Detail::ReadInteger(value, number)) return false;
        target = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return Detail::ReadInteger(value, target);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.IsNumber()) return false;
        const double number = value.AsNumber();
        if (std::abs(number) > std::numeric_limits<T>::max()) return false;
        target = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.IsString()) return false;
        target = value.AsString();
        return true;
    } else if constexpr (Detail::IsOptional<T>::value) {
        if (value.IsNull()) {
            target.reset();
            return true;
        }
        auto item = target.value_or(typename T::value_type{});
        if (!FromValue(value, item)) return false;
        target = std::move(item);
        return true;
    } else if constexpr (Detail::IsVector<T>::value) {
        if (!value.IsList()) return false;
        T items;
        items.reserve(value.AsList().size());
        for (const Engine::Value& element : value.AsList()) {
            typename T::value_type item{};
            if (!FromValue(element, item)) return false;
            items.push_back(std::move(item));
        }
        target = std::move(items);
        return true;
    } else {
        static_assert(Detail::Unsupported<T>, "this type has no JSON form: give it JsonFields()");
    }
}

namespace Detail {

// Writes the JSON text of a value as ToValue forms it, without the Value in between, so that
// a 64-bit unsigned integer above the signed range is written as the decimal integer it is
// (a Value would hold it as a double).
template <class T>
void Write(std::string& out, const T& value) {
    if constexpr (!std::is_same_v<T, Engine::Value> && !HasJsonForm<T> && IsRecord<T>) {
        out += '{';
        bool first = true;
        std::apply(
            [&](const auto&... field) {
                auto member = [&](const auto& f) {
                    if (!first) out += ',';
                    first = false;
                    JsonText::AppendString(out, f.name);
                    out += ':';
                    Write(out, value.*(f.member));
                };
                (member(field), ...);
            },
            T::JsonFields());
        out += '}';
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> &&
                         !std::is_same_v<T, bool>) {
        JsonText::AppendUnsigned(out, value);
    } else if constexpr (IsOptional<T>::value) {
        Write(out, value ? *value : typename T::value_type{});
    } else if constexpr (IsVector<T>::value) {
        out += '[';
        bool first = true;
        for (const typename T::value_type& item : value) {
            if (!first) out += ',';
            first = false;
            Write(out, item);
        }
        out += ']';
    } else {
        JsonText::Append(out, ToValue(value));
    }
}

}  // namespace Detail

// The compact JSON text of a record.
template <class T>
requires IsRecord<T> || HasJsonForm<T> std::string ToJson(const T& record) {
    std::string out;
    Detail::Write(out, record);
    return out;
}

// Fills the members of record found in text. Returns false, and puts a message in error if
// given, when text is not standard JSON or not an object of the record's form.
template <class T>
requires IsRecord<T> || HasJsonForm<T>
bool FromJsonOverwrite(std::string_view text, T& record, std::string* error = nullptr) {
    std::string readError;
    const std::optional<Engine::Value> value =
        Engine::StrictJson::Read(text, "JSON text", readError);
    if (!value) {
        if (error) *error = std::move(readError);
        return false;
    }
    if (!FromValue(*value, record)) {
        if (error)
            *error = value->IsMap()
                         ? std::string("the JSON object does not have the record's form")
                         : std::string("expected a JSON object, found: ") + value->KindName();
        return false;
    }
    return true;
}

// A fresh record filled from text, or std::nullopt as FromJsonOverwrite fails.
template <class T>
requires IsRecord<T> || HasJsonForm<T> std::optional<T> FromJson(std::string_view text,
                                                                 std::string* error = nullptr) {
    T record{};
    if (!FromJsonOverwrite(text, record, error)) return std::nullopt;
    return record;
}

}  // namespace KorvexUtils::RecordJson
