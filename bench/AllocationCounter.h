#pragma once

// Counts every allocation of the program through a replaced global operator new, so a
// benchmark can report how many allocations its timed loop made. The replacement must
// be defined once per program: include this header from exactly one file of a
// benchmark program (each bench/*.cpp is a program of its own).

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace allocation_counter {
inline std::atomic<std::size_t> count{0};
}  // namespace allocation_counter

void* operator new(std::size_t size) {
  allocation_counter::count.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Optimised, GCC inlines the replacement new above into its callers and then takes the
// free below for one of a pointer from the library's own new: here both are malloc's.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
