#include "engine/platform/Guarded.h"

#include <exception>
#include <string>

#include "engine/platform/Log.h"

namespace Engine {

void LogCaughtException(std::string_view where) noexcept {
    try {
        std::string text(where);
        try {
            throw;
        } catch (const std::exception& e) {
            text += std::string(": ") + e.what();
        } catch (...) {
            text += ": an exception of unknown type";
        }
        Log::Exception(text);
    } catch (...) {
        // Nothing is left to report with when even the message cannot be made.
    }
}

}  // namespace Engine
