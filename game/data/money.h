#pragma once
// Money arithmetic. Money and prices are unsigned 32-bit; a wrap past the top would turn a rich
// player poor in one banknote, so additions stop at the largest amount instead.

#include <cstdint>
#include <limits>

namespace game
{

/// What one banknote is worth. A facility's income is laid on its pile as banknotes
/// (IncomePerUsage / BanknoteWorth of them), and each one the player collects pays this much.
inline constexpr std::uint32_t BanknoteWorth = 2;

inline constexpr std::uint32_t MaxMoney = std::numeric_limits<std::uint32_t>::max();

/// `money` + `amount`, held at `MaxMoney` (4294967295) when the sum would pass it.
constexpr std::uint32_t AddMoneySaturating(std::uint32_t money, std::uint32_t amount)
{
    return amount > MaxMoney - money ? MaxMoney : money + amount;
}

} // namespace game
