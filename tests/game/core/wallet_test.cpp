// The wallet on its own: every change is one MoneyChanged with the old balance, the new one and why.

#include "game/core/wallet.h"
#include "game/data/money.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using game::MoneyChange;
using game::MoneyChangeReason;

class WalletTest : public tidewood::test::SceneFixture
{
protected:
    // Subscribed before the test body runs, so even the first Set is recorded.
    WalletTest()
    {
        _heard = game::GameplayEvents::MoneyChanged.Subscribe([this](const MoneyChange& c)
                                                              { Heard.push_back(c); });
    }

    game::Wallet TheWallet;
    std::vector<MoneyChange> Heard;

private:
    // Declared after Heard, so it is destroyed before the list its handler writes to.
    platform::Connection _heard;
};

bool Same(const MoneyChange& a, const MoneyChange& b)
{
    return a.Previous == b.Previous && a.Current == b.Current && a.Reason == b.Reason;
}

TEST_F(WalletTest, EachChangeIsAnnouncedOnceWithTheBalanceBeforeAndAfterAndWhy)
{
    // 0 to 6, plus a banknote worth 2 makes 8, less 5 leaves 3: each event starts from the balance
    // the one before it ended on.
    TheWallet.Set(6);
    TheWallet.Earn(game::BanknoteWorth);
    ASSERT_TRUE(TheWallet.Spend(5));
    ASSERT_EQ(Heard.size(), 3u);
    EXPECT_TRUE(Same(Heard[0], {0, 6, MoneyChangeReason::Set}));
    EXPECT_TRUE(Same(Heard[1], {6, 8, MoneyChangeReason::Earned}));
    EXPECT_TRUE(Same(Heard[2], {8, 3, MoneyChangeReason::Spent}));
    EXPECT_EQ(TheWallet.Balance(), 3u);
}

TEST_F(WalletTest, SpendingMoreThanItHoldsWarnsAndChangesNothing)
{
    TheWallet.Set(5);
    // Set announced itself too; with that cleared, an empty list means the refused Spend announced
    // nothing.
    Heard.clear();
    EXPECT_FALSE(TheWallet.Spend(6));
    EXPECT_TRUE(Heard.empty());
    EXPECT_EQ(TheWallet.Balance(), 5u);
    EXPECT_EQ(Logs.Count(platform::LogType::Warning, "Not enough money"), 1);
}

TEST_F(WalletTest, EarningPastTheLargestAmountStopsThere)
{
    // From one below the limit, a banknote of 2 would pass it by one. The event carries the
    // balance after the cap, so it shows a gain of 1.
    TheWallet.Set(game::MaxMoney - 1);
    TheWallet.Earn(game::BanknoteWorth);
    EXPECT_EQ(TheWallet.Balance(), game::MaxMoney);
    EXPECT_TRUE(Same(Heard.back(), {game::MaxMoney - 1, game::MaxMoney, MoneyChangeReason::Earned}));
}

} // namespace
