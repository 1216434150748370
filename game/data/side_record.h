#pragma once
// The side record: what a session leaves beside the save that the save file's bytes have no room
// for (their layout is fixed): the money lying on the piles, the zone the player was in with the
// stack they carried, when the game last ran, and what the helpers earned while it was closed that
// the player has not collected yet.
//
// Its own small file ("side_record.vorn"), strictly checked: a magic tag, a version, the payload's
// length and a CRC-32 over all of it. Anything that does not check out is damaged, and a damaged or
// missing record means the start of a game without one (the Forest start, no pile money, no time
// away). A record from a newer build (a higher version) is not read: this build cannot know what
// its fields mean.
//
// Layout, little-endian:
//   0   4  "TWSR"
//   4   2  uint16 version (1)
//   6   2  uint16 payload length N
//   8   N  payload (version 1):
//            int64  LastPlayedUnixSeconds (0: not known)
//            uint8  Zone (ZoneTypes)
//            uint32 OfflineMoney
//            uint8  C, then C x uint8 carried item kinds (ResourceTypes, bottom first)
//            uint8  P, then P x (uint8 site index, uint32 banknotes): the piles holding money
//   8+N 4  uint32 CRC-32 (IEEE) of bytes 0 .. 8+N-1

#include "game/data/enums.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game
{

struct SideRecord
{
    static constexpr std::uint16_t Version = 1;
    static constexpr std::size_t MaxCarried = 64; ///< no carry ladder goes near this
    static constexpr std::size_t MaxPiles = 255;  ///< one per building site, and a scene has at most 255
    /// The longest valid file: header, the payload at its limits, the checksum.
    static constexpr std::size_t MaxFileBytes = 8 + 8 + 1 + 4 + 1 + MaxCarried + 1 + MaxPiles * 5 + 4;

    struct Pile
    {
        std::uint8_t Site = 0;       ///< the building site's entry in the save record
        std::uint32_t Banknotes = 0; ///< banknotes lying on the pile of what stands there (2 money each)
        bool operator==(const Pile&) const = default;
    };

    std::int64_t LastPlayedUnixSeconds = 0; ///< wall clock of the last moment played; 0 when not known
    ZoneTypes Zone = ZoneTypes::Forest;     ///< where the player was
    std::uint32_t OfflineMoney = 0;         ///< earned while away and not collected yet
    std::vector<ResourceTypes> Carried;     ///< the carried stack, bottom first
    std::vector<Pile> Piles;                ///< piles with money on them, each site at most once

    bool operator==(const SideRecord&) const = default;
};

enum class SideReadStatus
{
    Read,
    NotFound,
    Damaged, ///< `Message` says what is wrong; the default record is given
    Newer,   ///< written by a newer build; the default record is given
};

struct SideReadResult
{
    SideRecord Record;
    SideReadStatus Status = SideReadStatus::NotFound;
    std::string Message; ///< for Damaged and Newer: names the file (`what`) and the reason
};

/// The record's bytes. Counts past the limits above are cut to them (a record always reads back).
std::vector<std::uint8_t> SerializeSideRecord(const SideRecord& record);

/// Reads `bytes` (the whole file) strictly; `what` names the file in messages.
SideReadResult ParseSideRecord(std::span<const std::uint8_t> bytes, std::string_view what);

/// CRC-32 (IEEE 802.3, reflected, as zip and PNG use it).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

} // namespace game
