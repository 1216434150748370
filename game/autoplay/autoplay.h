#pragma once
// Autoplay: the game plays itself as a new player would, through the game's own input only: the
// joystick by pointer drags (steering.h) and the HUD's buttons by taps at their screen rectangles.
// It reads the scene to decide (where the pads, plots, mats and zones are, what the tutorial asks,
// the wallet, the levels) and never sets game state. The policy and the milestones are in
// docs/autoplay.md; the report it keeps is economy_report.h.
//
//   tidewood --headless --autoplay [--minutes M] [--report r.html] [--report r.json] [--record f]

#include "game/autoplay/economy_report.h"
#include "game/autoplay/steering.h"
#include "platform/app/frame_driver.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform
{
class Button;
class NavMeshSurface;
class GameObject;
class Scene;
} // namespace platform

namespace game
{
class Facility;
class Player;
class Teleporter;
class UpgradeZone;
} // namespace game

namespace game::autoplay
{

/// Game seconds without progress (money gained, something built or bought) that count as a stall.
inline constexpr float StallSeconds = 180.0f;

/// Something the bot can buy: where it is sold, for how much, and the button that buys it.
struct Offer
{
    std::string What; ///< "player speed 2", "Forest helper", "hoverboard"
    std::uint32_t Price = 0;
    UpgradeZone* Zone = nullptr;           ///< where to stand; null for the hoverboard (a HUD button)
    platform::GameObject* Panel = nullptr; ///< the panel that sells it
    platform::Button* Button = nullptr;    ///< its buy button in that panel
    bool OnSale = false;                   ///< its zone (or button) is shown now
    bool InReach = false;                  ///< its zone stands on the player's ground
    Teleporter* Gate = nullptr;            ///< the gate, paid by standing in it (no panel, no button)
};

class Bot final : public platform::FrameDriver
{
public:
    Bot(platform::Scene& scene, const platform::FrameDriverOptions& options);
    ~Bot() override; ///< gives the game back the system's wall clock

    bool NextFrame(platform::FrameInput& input) override;
    void FrameDone() override;
    int Finish() override;

    /// The report as it stands (complete after Finish).
    const RunReport& Report() const { return _report; }
    bool Stalled() const { return _stalled; }
    bool GameFinished() const { return _finished; }
    /// What the bot is after right now ("wood for HouseSite"), for messages.
    const std::string& Intent() const { return _intent; }
    /// Every offer of the scene, on sale or not, as things stand.
    std::vector<Offer> GatherOffers() const;

private:
    enum class Phase
    {
        Decide, ///< choose what to do next
        Walk,   ///< steer to the goal, then wait there
        Wait,   ///< stand (pointer up) until the wait is over
        Tap,    ///< a finger press and release on a widget
    };
    struct Tap
    {
        glm::vec2 At{0.0f};
        int Frame = 0; ///< 0: lift, 1: press, 2: release, then done
    };

    platform::PointerSample Decide();
    platform::PointerSample Act();
    /// The money the helpers earned in the last break, now that the next one begins or the run ends.
    void CloseBreak();
    bool HandleOpenPanel(platform::PointerSample& pointer);
    void StartTap(const platform::GameObject& widget, std::string what);
    void StartWalk(glm::vec3 goal, float radius, std::string intent, int waitKind, const void* subject);
    bool WaitOver();

    void Observe();
    /// The navigation ground `p` stands on (each zone has its own), null off every ground.
    const platform::NavMeshSurface* GroundOf(glm::vec3 p) const;
    /// `p` is on the player's ground: the bot can walk there.
    bool InReach(glm::vec3 p) const;
    /// `p` can be walked to, through an open gate if need be.
    bool Reachable(glm::vec3 p) const;
    /// The gate shown on the player's ground, or null.
    const Teleporter* GateHere() const;
    /// Another ground the bot can reach has something to do.
    bool WorkElsewhere() const;
    void Milestone(const std::string& name);
    void Progress() { _sinceProgress = 0.0f; }

    platform::Scene& _scene;
    platform::FrameDriverOptions _options;
    Steering _steering;
    RunReport _report;

    float _time = 0.0f;
    Phase _phase = Phase::Decide;
    Tap _tap;
    std::string _tapWhat; ///< the offer a buy tap is for; empty for other taps
    std::uint32_t _moneyBeforeTap = 0;
    std::uint32_t _tapPrice = 0;
    int _waitKind = 0;
    const void* _subject = nullptr;
    float _waited = 0.0f;
    bool _steered = false; ///< this frame's pointer came from the steering
    std::size_t _want = 0; ///< the load a stop at a station waits for
    std::string _intent = "the first wood";
    // A zone the bot closed a panel in: it steps out before it stands in it again.
    const UpgradeZone* _leaveZone = nullptr;

    std::optional<RunReport> _earlier; ///< shown beside this run on the page
    bool _badCompare = false;
    const platform::NavMeshSurface* _tripFrom = nullptr;   ///< the ground a trip through a gate left
    const platform::NavMeshSurface* _walkGround = nullptr; ///< where the walk under way started
    bool _gateSeen = false;
    bool _tutorialDone = false;
    float _sinceLook = 0.0f; ///< game seconds since the report last looked over the scene
    mutable std::vector<const platform::NavMeshSurface*> _grounds;
    mutable bool _groundsFound = false;
    std::uint32_t _gateMoneyBefore = 0;

    // Progress and the report's bookkeeping.
    float _sinceProgress = 0.0f;
    bool _stalled = false;
    bool _finished = false;
    std::uint32_t _lastMoney = 0;
    float _nextSample = 0.0f;
    float _nextMemoryLog = 0.0f;
    int _session = 1;                    ///< the sitting being played, from 1 (--sessions)
    std::uint64_t _collectedAtBreak = 0; ///< offline money collected when the last break began
    std::map<std::string, std::size_t> _milestoneIndex;
    std::map<const void*, std::size_t> _banknotes;   ///< banknotes last seen per money stack
    std::map<std::string, std::size_t> _incomeIndex; ///< by plot and kind
    std::map<std::string, std::size_t> _idleIndex;   ///< by station or helper
    std::map<const void*, bool> _builtSeen;          ///< sites seen built
};

std::unique_ptr<platform::FrameDriver> MakeAutoplay(platform::Scene& scene,
                                                    const platform::FrameDriverOptions& options);

} // namespace game::autoplay
