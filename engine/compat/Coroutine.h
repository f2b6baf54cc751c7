#pragma once

// The library side of C++20 coroutines under one name for every build: the browser build's
// libc++ 13 still ships it as <experimental/coroutine>, which clang 14 accepts for C++20
// coroutines.

#if __has_include(<coroutine>)
#include <coroutine>
namespace Engine::Coroutines {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace Engine::Coroutines
#else
#include <experimental/coroutine>
namespace Engine::Coroutines {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace Engine::Coroutines
#endif
