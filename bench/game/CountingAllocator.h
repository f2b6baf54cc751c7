#pragma once

#include <cstddef>

namespace GameBench {

// Heap allocations made by this program so far (every operator new).
std::size_t AllocationCount();

}  // namespace GameBench
