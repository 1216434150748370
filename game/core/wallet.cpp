/*
 * Sends every balance change through Change, which stores the value and then raises the event.
 */
#include "game/core/wallet.h"

#include "game/data/money.h"
#include "platform/core/log.h"

namespace game
{

void Wallet::Earn(std::uint32_t count)
{
    Change(AddMoneySaturating(_balance, count), MoneyChangeReason::Earned);
}

bool Wallet::Spend(std::uint32_t count)
{
    if (_balance < count)
    {
        platform::Log::Warning("Not enough money");
        return false;
    }
    // The check above keeps this unsigned subtraction from wrapping: 5 - 7 would give 4294967294.
    Change(_balance - count, MoneyChangeReason::Spent);
    return true;
}

void Wallet::Change(std::uint32_t value, MoneyChangeReason reason)
{
    // Filled before the assignment, while _balance still holds the old amount.
    const MoneyChange change{.Previous = _balance, .Current = value, .Reason = reason};
    _balance = value;
    GameplayEvents::MoneyChanged.Raise(change);
}

} // namespace game
