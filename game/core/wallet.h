#pragma once
// The player's balance, kept in one place. Every change raises GameplayEvents::MoneyChanged, and
// whatever else shows or keeps money listens to it: the money label and the haptics
// (game/presentation), the save record (game/world/save_load.cpp). Nothing else holds a balance:
// the save record's PlayerMoney is the copy written for the disk, set only by that listener.

#include "game/core/gameplay_events.h"

#include <cstdint>

namespace game
{

class Wallet
{
public:
    /// The balance; the reference stays valid as long as the wallet (the dump reads it in place).
    const std::uint32_t& Balance() const { return _balance; }
    bool CanAfford(std::uint32_t amount) const { return _balance >= amount; }

    /// Sets the balance outright (a restored save): the record is not written for it.
    void Set(std::uint32_t value) { Change(value, MoneyChangeReason::Set); }
    /// Adds `count`, held at the largest amount (MaxMoney).
    void Earn(std::uint32_t count);
    /// Takes `count` and returns true; with less than that, logs "Not enough money", changes nothing
    /// and returns false.
    bool Spend(std::uint32_t count);

private:
    void Change(std::uint32_t value, MoneyChangeReason reason);

    std::uint32_t _balance = 0;
};

} // namespace game
