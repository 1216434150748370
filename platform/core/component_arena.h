#pragma once
// Where components live in memory. Components of one size are handed out from shared blocks, one
// after another, so that the scene's update walk over thousands of them reads memory in order
// instead of hopping across the heap (a page, and a page-table walk, per component). Memory of a
// destroyed component goes back to its size's free list for the next one; the blocks themselves
// are kept for the process's life. Any thread may allocate and free.
//
// Sanitizer builds use the ordinary heap, so that the address sanitizer keeps watching every
// component on its own.

#include <cstddef>

namespace platform::detail
{

/// Memory for a component of `size` bytes, aligned for any fundamental type.
void* AllocateComponent(std::size_t size);
/// Gives back what AllocateComponent(size) handed out.
void FreeComponent(void* memory, std::size_t size) noexcept;

} // namespace platform::detail
