// Feeds any bytes to the lenient JSON reader. Besides not crashing, whatever it reads must
// write as standard JSON that both readers read back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/StrictJson.h"
#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Engine::Value> value = KorvexUtils::Json::Deserialize(text);
    if (!value) return 0;
    const std::string written = KorvexUtils::JsonText::Write(*value);
    std::string error;
    if (KorvexUtils::Json::Deserialize(written) != value ||
        Engine::StrictJson::Read(written, "written", error) != value)
        std::abort();
    return 0;
}
