#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

namespace Engine {

// Writes the exception being handled on the exception channel as "<where>: <what>". Call it
// inside a catch block.
void LogCaughtException(std::string_view where) noexcept;

// Runs `f`, game code that the engine calls from the frame (a component callback, a routine
// step, a tween callback, an event listener). An exception it throws goes no further: it is
// logged, naming `where` (a text, or a function making one, called only then), and the
// caller goes on with the next one. Returns false when `f` threw.
template <class F, class Where>
bool Guarded(F&& f, Where&& where) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        if constexpr (std::is_invocable_v<Where>)
            LogCaughtException(where());
        else
            LogCaughtException(where);
        return false;
    }
}

}  // namespace Engine
