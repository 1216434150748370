#pragma once
// What gameplay tells whoever presents it: raised by gameplay at the moment a thing happens, heard
// by the listeners in game/presentation (haptics, analytics, and whatever else shows or sounds a
// moment), which gameplay never calls. A new reaction to a moment is a new listener there; a new
// moment is one more event here, raised where it happens.
//
// These events live for the process, not for a scene: presentation connects once
// (`ListenToGameplay`, game/presentation/gameplay_listeners.h) and its handlers reach only
// process-wide things (the save record's setting, the platform's services) or look the scene's
// objects up when they run. A handler never raises gameplay events.

#include "game/data/enums.h"
#include "platform/core/event.h"

#include <cstdint>
#include <string_view>

namespace game
{

/// Why the balance moved: the save record keeps what was earned or spent, not what was set back.
enum class MoneyChangeReason : std::uint8_t
{
    Set,    ///< set outright (restored from the save): nothing new to keep
    Earned, ///< paid in by a money pile
    Spent,  ///< paid out by a purchase or the teleporter
};

struct MoneyChange
{
    std::uint32_t Previous = 0; ///< the balance before
    std::uint32_t Current = 0;  ///< the balance now
    MoneyChangeReason Reason = MoneyChangeReason::Set;
};

struct GameplayEvents
{
    /// The wallet's balance was set (raised by `Wallet` for every change, equal values included).
    static inline platform::Event<const MoneyChange&> MoneyChanged;
    /// A purchase panel opened (an upgrade zone's, or the hoverboard's before it is owned).
    static inline platform::Event<> PanelOpened;
    /// Something the player paid for, named by its design event id, with its value (the level
    /// bought, or 1). The hoverboard and the teleporter are purchases too.
    static inline platform::Event<std::string_view, float> Purchased;
    /// The hoverboard was bought (its design event follows, as a `Purchased`).
    static inline platform::Event<> HoverboardBought;
    /// The player's carried stack changed in any way.
    static inline platform::Event<> CarriedStackChanged;
    /// A teleport started, toward this zone.
    static inline platform::Event<ZoneTypes> TeleportStarted;
    /// The player completed a building site and its building stands (never for a restored site).
    static inline platform::Event<FacilityTypes> SiteBuilt;
    /// The tutorial ended.
    static inline platform::Event<> TutorialCompleted;
};

} // namespace game
