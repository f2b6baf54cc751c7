#pragma once

#include <cstddef>

namespace GameBench {

// Heap allocations made by this program so far: every call of the malloc family (malloc,
// calloc, realloc, aligned_alloc, posix_memalign, memalign, valloc), which operator new and
// the libraries' own allocators go through.
std::size_t AllocationCount();

}  // namespace GameBench
