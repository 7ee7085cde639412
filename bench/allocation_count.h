#pragma once
// Heap allocations made by the whole program so far, counted by the global operator
// new that allocation_count.cpp replaces; a benchmark linking that file reads the
// difference around what it measures.

#include <cstdint>

uint64_t heapAllocationCount();
