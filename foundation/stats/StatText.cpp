/*
 * Writes type names and stat values as text for messages. ValueText picks the conversion by the
 * stat's value type, passes dates on to DateText and falls back to TypeName for a type it has no
 * text for, such as double.
 */
#include "foundation/stats/StatText.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeindex>

#include "engine/compat/Charconv.h"

namespace Plugins::VelStats::StatText {

namespace {

template <class T>
std::string Number(T value) {
    char buffer[32];
    const auto [end, error] = Engine::ToChars(buffer, buffer + sizeof buffer, value);
    // The string is built from the range buffer to end, so no terminator is needed.
    return std::string(buffer, end);
}

}  // namespace

std::string TypeName(std::type_index index) {
    if (index == typeid(bool)) return "Boolean";
    if (index == typeid(std::int32_t)) return "Int32";
    if (index == typeid(std::int64_t)) return "Int64";
    if (index == typeid(float)) return "Single";
    if (index == typeid(double)) return "Double";
    if (index == typeid(std::string)) return "String";
    if (index == typeid(Engine::DateTime)) return "DateTime";
    int status = 0;
    // The demangled name is allocated with malloc, so free must release it. If demangling fails,
    // the raw name is returned instead.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(index.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(index.name());
}

std::string ValueText(const BaseStat& stat) {
    const std::type_index type = stat.GetStatType();
    // Get is asked for exactly the type just compared, since another type would throw
    // std::bad_cast.
    if (type == typeid(bool)) return stat.Get<bool>() ? "True" : "False";
    if (type == typeid(std::int32_t)) return Number(stat.Get<std::int32_t>());
    if (type == typeid(std::int64_t)) return Number(stat.Get<std::int64_t>());
    if (type == typeid(float)) return Number(stat.Get<float>());
    if (type == typeid(std::string)) return stat.Get<std::string>();
    if (type == typeid(Engine::DateTime)) return DateText(stat.Get<Engine::DateTime>());
    // A value type the store cannot write: its name stands for the value.
    return TypeName(type);
}

std::string DateText(Engine::DateTime date) {
    return date.ToString("MM/dd/yyyy HH:mm:ss");
}

}  // namespace Plugins::VelStats::StatText
