#pragma once
// Where components live in memory. Components of one kind (type) are handed out from that kind's
// own blocks, one after another, so that the scene's loop over a kind's thousands reads memory in
// order instead of hopping across the heap (a page, and a page-table walk, per component).
// Memory of a destroyed component goes back to its kind's free list for the next one; the blocks
// themselves are kept for the process's life. Any thread may allocate and free. Sizes with no
// kind (a type derived from a kind without declaring its own) share blocks by size.
//
// Sanitizer builds use the ordinary heap, so that the address sanitizer keeps watching every
// component on its own.

#include <cstddef>

namespace platform::detail
{

/// Memory for a component of `size` bytes, aligned for any fundamental type, from the blocks shared
/// by every component of that size.
void* AllocateComponent(std::size_t size);
/// Gives back what AllocateComponent(size) handed out.
void FreeComponent(void* memory, std::size_t size) noexcept;

/// One kind's blocks (TIDEWOOD_COMPONENT gives each kind one, a constant-initialised static, so it
/// is there before any static constructor runs and never goes). Only the arena reads its fields.
struct ComponentPool
{
    void* Free = nullptr;      ///< slots given back, most recent first
    std::byte* Next = nullptr; ///< the current block's first unused slot
    std::byte* End = nullptr;
    std::size_t NextBlockSlots = 0; ///< of the next block; 0 before the first
    std::size_t Size = 0;           ///< of the kind's components; 0 until the first
};
/// From `pool` when `size` is the size its first component had, else as AllocateComponent(size).
void* AllocateComponent(std::size_t size, ComponentPool& pool);
/// Gives back what AllocateComponent(size, pool) handed out.
void FreeComponent(void* memory, std::size_t size, ComponentPool& pool) noexcept;

} // namespace platform::detail
