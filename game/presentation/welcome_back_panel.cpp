/*
 * Offers the money earned while away and pays it out in flying banknotes. LateUpdate polls
 * SideState until money waits and the screen is free, then Open fills the texts and freezes the
 * joystick. OnCollectButton closes the panel, takes the sum from SideState and splits it into
 * shares, each credited by its banknote's landing callback. The joystick's enabled flag doubles as
 * the sign that some other panel is open.
 */
#include "game/presentation/welcome_back_panel.h"

#include "game/core/game_object_pool.h"
#include "game/player/joystick.h"
#include "game/player/player.h"
#include "game/presentation/haptic_feedback.h"
#include "game/production/resource.h"
#include "game/tutorial/onboarding.h"
#include "game/wiring/side_state.h"
#include "game/world/locator.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/ui/text.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace game
{

void WelcomeBackPanel::Reflect(platform::FieldVisitor& v)
{
    Field(v, "Panel", Panel, platform::Required);
    Field(v, "AwayText", AwayText, platform::Required);
    Field(v, "AmountText", AmountText, platform::Required);
    Operation(v, "OnCollectButton", [this] { OnCollectButton(); });
}

// Whole minutes only, the remaining seconds are dropped: 3900 gives 65 minutes and "1 h 5 min",
// 7200 gives "2 h". Zero and negative times read "under a minute".
std::string WelcomeBackPanel::DurationText(std::int64_t seconds)
{
    const std::int64_t minutes = seconds / 60;
    if (minutes < 1)
        return "under a minute";
    if (minutes < 60)
        return fmt::format("{} min", minutes);
    if (minutes % 60 == 0)
        return fmt::format("{} h", minutes / 60);
    return fmt::format("{} h {} min", minutes / 60, minutes % 60);
}

bool WelcomeBackPanel::IsOpen() const
{
    return Panel && Panel->ActiveSelf();
}

void WelcomeBackPanel::Start()
{
    _side = GetScene().FindObjectOfType<SideState>();
    // A panel left visible in the content would count as open, and LateUpdate would then never
    // fill it.
    if (Panel)
        Panel->SetActive(false);
}

void WelcomeBackPanel::LateUpdate()
{
    if (IsOpen())
        return;
    const Locator& locator = *Locator::Instance();
    if (!_side || _side->OfflineMoneyWaiting() == 0)
        return;
    // This searches the scene, so it comes after the cheap test for waiting money.
    if (!GetScene().FindObjectsOfType<Onboarding>().empty())
        return; // the lesson keeps the screen
    // Another panel open (the joystick frozen for it): wait until it is closed.
    if (locator.JoystickInstance && !locator.JoystickInstance->Enabled)
        return;
    Open(_side->OfflineMoneyWaiting());
}

// Reads `_side` unchecked; LateUpdate has tested it before calling.
void WelcomeBackPanel::Open(std::uint32_t money)
{
    AwayText->Value = fmt::format("You were away for {}", DurationText(_side->LastAwaySeconds()));
    AmountText->Value = std::to_string(money);
    Panel->SetActive(true);
    platform::Log::Info("Welcome back: {} earned while away", money);
    Locator::Instance()->SetJoystickEnabled(false);
}

void WelcomeBackPanel::Close()
{
    Panel->SetActive(false);
    Locator::Instance()->SetJoystickEnabled(true);
}

void WelcomeBackPanel::OnCollectButton()
{
    if (!IsOpen())
        return;
    // Closed before the checks below, so that every way out gives the joystick back. A second tap
    // then stops at IsOpen.
    Close();
    SideState* side = _side;
    Locator& locator = *Locator::Instance();
    Player* player = locator.PlayerInstance;
    GameObjectPool* pool = locator.PoolMoney;
    // Tested before TakeOfflineMoney, so the money is not taken when there is nothing to fly it
    // with or nowhere to fly it to.
    if (!side || !player || !pool || !player->ResourceStackPivot)
        return;
    const std::uint32_t money = side->TakeOfflineMoney();
    if (money == 0)
        return;
    PlayHaptic(platform::HapticKind::LightImpact);

    // A few banknotes rise around the player and fly in, each with its share; the last takes what
    // the division leaves.
    const std::uint32_t count = std::clamp<std::uint32_t>((money + 1) / 2, 1, MaxBanknotes);
    const glm::vec3 at = player->GetTransform().Position();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // For 25 coins, (25 + 1) / 2 = 13 is held to 12 banknotes: eleven carry 2 and the last
        // carries 25 - 22 = 3. The count never exceeds the money, so no banknote is worth 0.
        const std::uint32_t share = i + 1 < count ? money / count : money - (money / count) * (count - 1);
        const float angle = 6.2831853f * float(i) / float(count);
        Resource* banknote = pool->EnableOrCreateObject()->GetComponent<Resource>();
        banknote->Pool = pool;
        banknote->GetTransform().SetPosition(at +
                                             glm::vec3(2.5f * std::cos(angle), 0.3f, 2.5f * std::sin(angle)));
        // Each flight lasts 15 % of FlightDuration longer than the one before, from 0.25 s to
        // about 0.66 s for the twelfth, so they land one after another.
        banknote->StartMoveToTarget(player->ResourceStackPivot, false, glm::vec3(0.0f),
                                    FlightDuration * (1.0f + 0.15f * float(i)),
                                    {[banknote] { banknote->Recycle(); },
                                     [player, side, share]
                                     {
                                         // The player and SideState get the same share, so the
                                         // landed shares add up to the sum taken. Both are held as
                                         // plain pointers and must outlive the flight.
                                         player->AddMoney(share);
                                         side->OfflineMoneyLanded(share);
                                     }});
    }
}

} // namespace game
