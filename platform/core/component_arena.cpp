#include "platform/core/component_arena.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TIDEWOOD_COMPONENTS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIDEWOOD_COMPONENTS_ON_HEAP 1
#endif
#endif

namespace platform::detail
{
#ifndef TIDEWOOD_COMPONENTS_ON_HEAP
namespace
{
// Sizes are rounded up to this step; larger components than the last class use the heap.
constexpr std::size_t Step = alignof(std::max_align_t);
constexpr std::size_t ClassCount = 64; // up to 1 KiB
// A class's first block holds a few components and each next one twice as many, up to this many
// bytes (or 64 components, for the largest classes): a class a scene uses twice costs a small
// block, not 64 KiB.
constexpr std::size_t FirstBlockSlots = 16;
constexpr std::size_t MaxBlockBytes = 64 * 1024;

struct FreeSlot
{
    FreeSlot* Next;
};

// A size's shared blocks are kept like a kind's.
using SizeClass = ComponentPool;

struct Arena
{
    std::mutex Lock;
    std::array<SizeClass, ClassCount> Classes;
    std::vector<std::unique_ptr<std::byte[]>> Blocks;
};

std::size_t ClassOf(std::size_t size);

// Made on first use and never destroyed: components of static objects may go after main returns.
Arena& TheArena()
{
    static Arena* arena = new Arena;
    return *arena;
}

std::size_t ClassOf(std::size_t size)
{
    return (size + Step - 1) / Step - 1;
}

// A slot of `slotBytes` from `c`: the last one given back, or the next of its block (a new block,
// twice the last, when that is used up). Called under the arena's lock.
void* TakeSlot(Arena& arena, SizeClass& c, std::size_t slotBytes)
{
    if (auto* slot = static_cast<FreeSlot*>(c.Free))
    {
        c.Free = slot->Next;
        return slot;
    }
    if (c.Next == c.End)
    {
        const std::size_t slots = c.NextBlockSlots == 0 ? FirstBlockSlots : c.NextBlockSlots;
        c.NextBlockSlots = std::min(slots * 2, std::max<std::size_t>(64, MaxBlockBytes / slotBytes));
        // Left unzeroed (the constructor sets what it needs), so pages not yet handed out stay
        // untouched, and out of the resident memory.
        arena.Blocks.push_back(std::unique_ptr<std::byte[]>(new std::byte[slots * slotBytes]));
        c.Next = arena.Blocks.back().get();
        c.End = c.Next + slots * slotBytes;
    }
    void* slot = c.Next;
    c.Next += slotBytes;
    return slot;
}
} // namespace
#endif

void* AllocateComponent(std::size_t size, [[maybe_unused]] ComponentPool& pool)
{
#ifndef TIDEWOOD_COMPONENTS_ON_HEAP
    const std::size_t index = ClassOf(size == 0 ? 1 : size);
    if (index < ClassCount)
    {
        Arena& arena = TheArena();
        std::lock_guard lock(arena.Lock);
        if (pool.Size == 0)
            pool.Size = size;
        if (pool.Size == size)
            return TakeSlot(arena, pool, (index + 1) * Step);
    }
#endif
    return AllocateComponent(size);
}

void FreeComponent(void* memory, std::size_t size, [[maybe_unused]] ComponentPool& pool) noexcept
{
    if (!memory)
        return;
#ifndef TIDEWOOD_COMPONENTS_ON_HEAP
    if (ClassOf(size == 0 ? 1 : size) < ClassCount)
    {
        Arena& arena = TheArena();
        std::lock_guard lock(arena.Lock);
        if (pool.Size == size)
        {
            pool.Free = ::new (memory) FreeSlot{static_cast<FreeSlot*>(pool.Free)};
            return;
        }
    }
#endif
    FreeComponent(memory, size);
}

void* AllocateComponent(std::size_t size)
{
#ifndef TIDEWOOD_COMPONENTS_ON_HEAP
    const std::size_t index = ClassOf(size == 0 ? 1 : size);
    if (index < ClassCount)
    {
        const std::size_t slotBytes = (index + 1) * Step;
        Arena& arena = TheArena();
        std::lock_guard lock(arena.Lock);
        return TakeSlot(arena, arena.Classes[index], slotBytes);
    }
#endif
    return ::operator new(size);
}

void FreeComponent(void* memory, std::size_t size) noexcept
{
    if (!memory)
        return;
#ifndef TIDEWOOD_COMPONENTS_ON_HEAP
    const std::size_t index = ClassOf(size == 0 ? 1 : size);
    if (index < ClassCount)
    {
        Arena& arena = TheArena();
        std::lock_guard lock(arena.Lock);
        SizeClass& c = arena.Classes[index];
        c.Free = ::new (memory) FreeSlot{static_cast<FreeSlot*>(c.Free)};
        return;
    }
#endif
    ::operator delete(memory, size);
}

} // namespace platform::detail
