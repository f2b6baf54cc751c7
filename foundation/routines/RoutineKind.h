#pragma once

#include <type_traits>
#include <utility>

#include "engine/routines/Routine.h"

// Routines started without a key are keyed by their kind: the class of the routine function
// followed by the function's name ("PlayerStatsSavePlayerStatsCoroutine"). A routine function
// gives every routine it makes that kind by building its body through WithKind, with
// KORVEX_ROUTINE_KIND naming the class and taking the function's own name:
//
//     Engine::Routine InternetConnectionController::CheckInternetConnectionRoutine() {
//         return KorvexCoroutine::WithKind(KORVEX_ROUTINE_KIND(InternetConnectionController),
//                                          []() -> Engine::Routine {
//                                              for (;;) co_yield Engine::Wait::RealSeconds(1);
//                                          });
//     }
//
// The kind is set on the routine object before anything steps it, so a start can read it.
// The name is the function's own (__func__), so all routines of one function share a kind and
// two functions of one class never do; overloads share their name, so a routine function that
// is started without a key is not overloaded. A routine made without a kind has no class and
// is keyed by the empty string.
namespace KorvexCoroutine {

// The routine body(args...) with the given kind. The body is a captureless lambda or a
// function whose parameters are taken by value, so that everything the routine reads lives in
// its own frame.
template <class Body, class... Args>
Engine::Routine WithKind(Engine::RoutineKind kind, Body body, Args... args) {
    static_assert(std::is_convertible_v<Body, Engine::Routine (*)(Args...)>,
                  "a routine body is captureless and takes its parameters by value");
    Engine::Routine routine = body(std::move(args)...);
    routine.SetKind(std::move(kind));
    return routine;
}

// The routine of body(), a lambda coroutine that may capture: the lambda is kept in the
// returned routine's own frame, so its captures live as long as the routine. body() runs as a
// nested routine, whose first step and whose end take no frame of their own.
template <class Body>
Engine::Routine Capturing(Body body) {
    co_yield body();
}

}  // namespace KorvexCoroutine

// The kind of the routines of the enclosing routine function, a member of Class.
#define KORVEX_ROUTINE_KIND(Class) (::Engine::RoutineKind{#Class, __func__})
