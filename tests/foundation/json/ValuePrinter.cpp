/*
 * Prints a Value through the JSON writer, so failures show readable text.
 */
#include "tests/foundation/json/ValuePrinter.h"

#include "foundation/json/JsonText.h"

namespace Engine {

void PrintTo(const Value& value, std::ostream* out) {
    *out << KorvexUtils::JsonText::Write(value);
}

}  // namespace Engine
