#include "game/presentation/gameplay_listeners.h"

#include "game/core/gameplay_events.h"
#include "game/data/design_words.h"
#include "game/presentation/analytics_integration.h"
#include "game/presentation/haptic_feedback.h"
#include "game/tutorial/onboarding.h"
#include "game/world/locator.h"
#include "platform/ui/text.h"

#include <string>
#include <vector>

namespace game
{
namespace
{
// Money pays in banknotes of 2, so from an even balance every second one buzzes; a fall or a
// balance set back from the save buzzes only when it rises to a multiple of 4 too.
void BuzzForMoney(const MoneyChange& change)
{
    if ((change.Current & 3u) == 0 && change.Current > change.Previous)
        PlayHaptic(platform::HapticKind::LightImpact);
}

void ShowMoney(const MoneyChange& change)
{
    const Locator* locator = Locator::Instance();
    if (platform::Text* label = locator ? locator->MoneyText : nullptr)
        label->Value = std::to_string(change.Current);
}

// Held for the process: presentation hears gameplay for as long as the game runs.
std::vector<platform::Connection>& Connections()
{
    static std::vector<platform::Connection> connections;
    return connections;
}
} // namespace

void ListenToGameplay()
{
    std::vector<platform::Connection>& held = Connections();
    if (!held.empty())
        return;
    using E = GameplayEvents;
    // The buzz before the label, as the balance has always been felt before it is read.
    held.push_back(E::MoneyChanged.Subscribe(BuzzForMoney));
    held.push_back(E::MoneyChanged.Subscribe(ShowMoney));
    held.push_back(E::PanelOpened.Subscribe([] { PlayHaptic(platform::HapticKind::Selection); }));
    held.push_back(E::HoverboardBought.Subscribe([] { PlayHaptic(platform::HapticKind::HeavyImpact); }));
    held.push_back(E::CarriedStackChanged.Subscribe([] { PlayHaptic(platform::HapticKind::LightImpact); }));
    held.push_back(E::TeleportStarted.Subscribe([](ZoneTypes) { PlayHaptic(platform::HapticKind::LightImpact); }));
    held.push_back(E::SiteBuilt.Subscribe(
        [](FacilityTypes type)
        {
            PlayHaptic(platform::HapticKind::Failure);
            AnalyticsIntegration::SendEvent("built:" + DesignWord(type), 1.0f);
        }));
    held.push_back(E::Purchased.Subscribe([](std::string_view id, float value)
                                          { AnalyticsIntegration::SendEvent(id, value); }));
    held.push_back(E::TutorialCompleted.Subscribe(
        [] { AnalyticsIntegration::SendEvent(Onboarding::CompletedEvent, 1.0f); }));
}

} // namespace game
