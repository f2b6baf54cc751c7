#pragma once

#include <string>
#include <typeindex>

#include "engine/platform/DateTime.h"
#include "foundation/stats/BaseStat.h"

// How the stat store names types and writes values in its messages.
namespace Plugins::VelStats::StatText {

// "Boolean", "Int32", "Int64", "Single", "Double", "String", "DateTime"; other types by their
// C++ name.
std::string TypeName(std::type_index type);
// The current value: numbers in the C locale, booleans as "True" / "False", dates as DateText.
std::string ValueText(const BaseStat& stat);
// "MM/dd/yyyy HH:mm:ss", the invariant general date and time.
std::string DateText(Engine::DateTime date);

}  // namespace Plugins::VelStats::StatText
