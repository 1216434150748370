/*
 * Packs a side record into a framed byte string and unpacks it again, giving up on the first thing
 * that does not check out. Packing builds the payload first, because the header in front of it
 * carries its length. Unpacking works from the outside in, through size, tag, length, checksum and
 * version, and reads fields only after those agree. Both directions must keep the same field
 * order, since nothing in the payload names a field.
 */
#include "game/data/side_record.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>

namespace game
{
namespace
{
constexpr std::array<std::uint8_t, 4> Magic = {'T', 'W', 'S', 'R'};
constexpr std::size_t HeaderBytes = 8;
constexpr std::size_t ChecksumBytes = 4;

// Appends the low `bytes` bytes of `value`, least significant first: 0x0102 in 2 bytes becomes 02
// 01. Higher bits are dropped silently, so the value must fit the width.
void PutLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

/// Reads little-endian integers from a span, remembering the first read past its end.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    // A read that does not fit gives 0 and jumps to the end, so the reads after it come up short
    // too: with 3 bytes left, Take(4) returns 0 and Left() becomes 0. That 0 looks like data until
    // Short() is asked.
    std::uint64_t Take(int count)
    {
        if (_at + static_cast<std::size_t>(count) > _bytes.size())
        {
            _short = true;
            _at = _bytes.size();
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= std::uint64_t(_bytes[_at + static_cast<std::size_t>(i)]) << (8 * i);
        _at += static_cast<std::size_t>(count);
        return value;
    }
    bool Short() const { return _short; }
    std::size_t Left() const { return _bytes.size() - _at; }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _at = 0;
    bool _short = false;
};

SideReadResult Damaged(std::string_view what, std::string_view reason)
{
    return {{},
            SideReadStatus::Damaged,
            fmt::format("{} is damaged ({}); the game starts as if there were none", what, reason)};
}

bool KnownZone(std::uint64_t value)
{
    return value == std::uint64_t(ZoneTypes::Forest) || value == std::uint64_t(ZoneTypes::Beach);
}

// Tests the upper end only, so it relies on Cocktail having the highest value; a kind placed above
// it is refused until this bound moves.
bool CarriedKind(std::uint64_t value)
{
    return value <= std::uint64_t(ResourceTypes::Cocktail);
}
} // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes)
    {
        crc ^= byte;
        // The subtraction turns the low bit into a mask: 1 wraps to all ones and applies the
        // polynomial, 0 leaves just the shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<std::uint8_t> SerializeSideRecord(const SideRecord& record)
{
    std::vector<std::uint8_t> payload;
    PutLittle(payload, static_cast<std::uint64_t>(record.LastPlayedUnixSeconds), 8);
    PutLittle(payload, static_cast<std::uint64_t>(record.Zone), 1);
    PutLittle(payload, record.OfflineMoney, 4);
    // The capped count is the one written, so count and entries agree: for 70 carried items it
    // says 64 and the bottom 64 follow.
    const std::size_t carried = std::min(record.Carried.size(), SideRecord::MaxCarried);
    PutLittle(payload, carried, 1);
    for (std::size_t i = 0; i < carried; ++i)
        PutLittle(payload, static_cast<std::uint64_t>(record.Carried[i]), 1);
    const std::size_t piles = std::min(record.Piles.size(), SideRecord::MaxPiles);
    PutLittle(payload, piles, 1);
    for (std::size_t i = 0; i < piles; ++i)
    {
        PutLittle(payload, record.Piles[i].Site, 1);
        PutLittle(payload, record.Piles[i].Banknotes, 4);
    }

    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    PutLittle(out, SideRecord::Version, 2);
    PutLittle(out, payload.size(), 2);
    out.insert(out.end(), payload.begin(), payload.end());
    // The checksum is computed before PutLittle appends to `out`, so it covers header and payload
    // but not itself.
    PutLittle(out, Crc32(out), 4);
    return out;
}

SideReadResult ParseSideRecord(std::span<const std::uint8_t> bytes, std::string_view what)
{
    if (bytes.size() < HeaderBytes + ChecksumBytes)
        return Damaged(what, fmt::format("{} bytes, shorter than any record", bytes.size()));
    if (!std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        return Damaged(what, "it does not start with TWSR");
    Reader header(bytes.subspan(4, 4));
    const auto version = static_cast<std::uint16_t>(header.Take(2));
    const auto length = static_cast<std::size_t>(header.Take(2));
    // Equality catches truncated and overlong files alike, and makes the subspans below valid. A
    // record with nothing carried and no piles has a 15-byte payload, so its file is 8 + 15 + 4 =
    // 27 bytes.
    if (HeaderBytes + length + ChecksumBytes != bytes.size())
        return Damaged(what, fmt::format("it says its payload is {} bytes but the file is {} bytes long",
                                         length, bytes.size()));
    Reader tail(bytes.subspan(HeaderBytes + length));
    if (static_cast<std::uint32_t>(tail.Take(4)) != Crc32(bytes.first(HeaderBytes + length)))
        return Damaged(what, "its checksum does not match");
    if (version == 0)
        return Damaged(what, "version 0");
    // Decided after the checksum, so a corrupted version field is reported as damage and not as a
    // newer build.
    if (version > SideRecord::Version)
        return {{},
                SideReadStatus::Newer,
                fmt::format("{} was written by a newer build (version {}, this build reads {}); the game "
                            "starts as if there were none",
                            what, version, SideRecord::Version)};

    SideReadResult result;
    result.Status = SideReadStatus::Read;
    SideRecord& record = result.Record;
    Reader in(bytes.subspan(HeaderBytes, length));
    record.LastPlayedUnixSeconds = static_cast<std::int64_t>(in.Take(8));
    const std::uint64_t zone = in.Take(1);
    if (!KnownZone(zone))
        return Damaged(what, fmt::format("unknown zone {}", zone));
    record.Zone = static_cast<ZoneTypes>(zone);
    record.OfflineMoney = static_cast<std::uint32_t>(in.Take(4));
    const std::uint64_t carried = in.Take(1);
    if (carried > SideRecord::MaxCarried)
        return Damaged(what, fmt::format("{} carried items, more than {}", carried, SideRecord::MaxCarried));
    for (std::uint64_t i = 0; i < carried; ++i)
    {
        const std::uint64_t kind = in.Take(1);
        if (!in.Short() && !CarriedKind(kind))
            return Damaged(what, fmt::format("carried item {} is of unknown kind {}", i, kind));
        record.Carried.push_back(static_cast<ResourceTypes>(kind));
    }
    const std::uint64_t piles = in.Take(1);
    for (std::uint64_t i = 0; i < piles && !in.Short(); ++i)
    {
        SideRecord::Pile pile;
        pile.Site = static_cast<std::uint8_t>(in.Take(1));
        pile.Banknotes = static_cast<std::uint32_t>(in.Take(4));
        // Leaves before the duplicate test: the zeros of a short read could match a real pile of
        // site 0 and give the wrong reason.
        if (in.Short())
            break;
        if (std::any_of(record.Piles.begin(), record.Piles.end(),
                        [&](const SideRecord::Pile& p) { return p.Site == pile.Site; }))
            return Damaged(what, fmt::format("site {} has two piles", pile.Site));
        record.Piles.push_back(pile);
    }
    if (in.Short())
        return Damaged(what, "its payload ends early");
    // A matching length does not prove the fields fill it: 16 payload bytes with both counts 0
    // leave 1 over.
    if (in.Left() != 0)
        return Damaged(what, fmt::format("{} bytes after its payload's last field", in.Left()));
    return result;
}

} // namespace game
