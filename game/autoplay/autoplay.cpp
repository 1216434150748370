/*
 * Plays the game unattended through pointer input and records how its economy develops. NextFrame
 * asks Act for one pointer sample; Act runs a machine of four phases, deciding on a goal, walking
 * to it, waiting there and tapping a button. FrameDone then advances the game clock and lets
 * Observe read the results from the scene into the report. GatherOffers lists what can still be
 * bought, and choosing, tapping and the test for the end of the game all rely on it. Finish turns
 * the way the run ended into a message, an exit status and the report files.
 */
#include "game/autoplay/autoplay.h"

#include "game/agents/ai_helper.h"
#include "game/data/money.h"
#include "game/data/tuning.h"
#include "game/facilities/building_site.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/facilities/resource_expecting_facility_list.h"
#include "game/player/player.h"
#include "game/production/resource.h"
#include "game/production/resource_producer.h"
#include "game/tutorial/onboarding.h"
#include "game/world/locator.h"
#include "game/world/station_kinds.h"
#include "game/zones/teleporter.h"
#include "game/zones/trashcan.h"
#include "game/zones/upgrade_widgets.h"
#include "game/zones/upgrade_zone.h"
#include "platform/app/app.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <fstream>
#include <glm/geometric.hpp>
#include <iterator>
#include <limits>
#if defined(__linux__)
#include <unistd.h>
#endif

namespace game::autoplay
{
namespace
{

constexpr float SampleInterval = 5.0f;      ///< game seconds between two points of the money line
constexpr float LookInterval = 0.25f;       ///< game seconds between two looks over the whole scene
constexpr float MemoryLogInterval = 300.0f; ///< game seconds between two lines of memory in the log
constexpr std::size_t EnoughBanknotes = 12; ///< a pile worth a walk even with nothing to buy yet

// What a stop at a goal waits for.
enum WaitKind : int
{
    WaitNone = 0,
    WaitCollect,  ///< at a station: until the load is what was wanted
    WaitBuild,    ///< on a plot: until the wood is in or the plot is built
    WaitDropOff,  ///< on a mat: until the goods are in or the facility has what it needs
    WaitMoney,    ///< on a money pile: until it is empty
    WaitZone,     ///< in an upgrade zone: until its panel opens
    WaitTrash,    ///< at the trash can: until the stack is gone
    WaitIdle,     ///< nothing to do: a short pause
    WaitGatePaid, ///< in a locked gate: until it is paid or the wallet is empty
    WaitTrip,     ///< in an open gate: until the player stands on the other ground
};

/// Resident memory of this process in KiB, 0 where the system does not say (read for the log only:
/// it is no part of the report, whose bytes must not depend on the machine).
long ResidentKiB()
{
#if defined(__linux__)
    // The kernel gives these sizes in pages, the total first and the resident part second. A
    // failed read returns 0, which the callers take as nothing to log.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    // With 4096-byte pages each page is 4 KiB, so 25600 resident pages come out as 102400.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return 0;
#endif
}

// Distance on the ground plane. Height is left out, so a pivot above or below the player's does
// not change which goal is nearest.
float Flat(glm::vec3 a, glm::vec3 b)
{
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

bool Shown(const platform::Component& c)
{
    return c.IsActiveAndEnabled() && c.GetGameObject().ActiveInHierarchy();
}

// Null counts as not shown, so an optional panel or the result of a scene lookup can be passed in
// directly.
bool Shown(const platform::GameObject* o)
{
    return o && o->ActiveInHierarchy();
}

std::string_view ZoneName(ZoneTypes zone)
{
    return platform::EnumName(zone);
}

const char* ResourceName(ResourceTypes type)
{
    switch (type)
    {
    case ResourceTypes::Wood:
        return "wood";
    case ResourceTypes::Burger:
        return "burgers";
    case ResourceTypes::Cocktail:
        return "cocktails";
    case ResourceTypes::Money:
        return "money";
    }
    return "goods";
}

// Counts one type, because the stack can hold several at once; the list's own Count() is the whole
// load and is what the carry limit is compared with.
std::size_t Carried(const Player& player, ResourceTypes type)
{
    return static_cast<std::size_t>(
        std::count_if(player.CollectedResources.begin(), player.CollectedResources.end(),
                      [&](const Resource* r) { return r->ResourceType == type; }));
}

// Named after the plot it was built from where there is one, else after its own object. Observe
// uses this text as the key of the income table, so facilities that give the same text share one
// record.
std::string FacilityName(const Facility& f)
{
    const std::string where = f.BuiltFrom ? f.BuiltFrom->GetGameObject().Name() : f.GetGameObject().Name();
    return fmt::format("{} ({}, {})", where, f.IsHouse() ? "house" : "table", ZoneName(f.GetZoneType()));
}

// Goes by the exact object name, so renaming the close control in a panel makes this return null.
// HandleOpenPanel then leaves the panel alone and the current phase goes on.
platform::Button* FindClose(const platform::GameObject& panel)
{
    std::vector<platform::Button*> buttons;
    panel.GetComponentsInChildren<platform::Button>(buttons);
    for (platform::Button* b : buttons)
        if (b->GetGameObject().Name() == "CloseButton")
            return b;
    return nullptr;
}

template <class T>
void AddLadderOffer(std::vector<Offer>& out, std::string what, const std::vector<UpgradeData<T>>& ladder,
                    std::uint8_t level, UpgradeZone* zone, platform::GameObject* panel, const UpgradeRow* row)
{
    // Nothing is offered for a ladder without a second step, at its top, or without a button to
    // press.
    if (ladder.size() < 2 || Ladder<T>::IsMax(ladder, level) || !row || !row->BuyButton)
        return;
    // Levels count from 0 and names from 1, so level 0 of "player speed" offers "player speed 2".
    // The number matters: after the purchase that name is gone from the list, which is how Act
    // knows that the tap bought something. The false is OnSale, filled in later by GatherOffers.
    out.push_back({fmt::format("{} {}", what, int(level) + 2), Ladder<T>::NextPrice(ladder, level), zone,
                   panel, row->BuyButton, false});
}

} // namespace

const platform::NavMeshSurface* Bot::GroundOf(glm::vec3 p) const
{
    // The grounds are the scene's from the start; a walk over every object per question would cost
    // more than the frame itself.
    if (!_groundsFound)
    {
        // The search is done once, so a ground that joins the scene later is not known here.
        for (const platform::NavMeshSurface* ground : _scene.FindObjectsOfType<platform::NavMeshSurface>())
            _grounds.push_back(ground);
        _groundsFound = true;
    }
    for (const platform::NavMeshSurface* ground : _grounds)
    {
        const glm::vec3 c = ground->GetTransform().Position();
        const glm::vec3 scale = ground->GetTransform().LossyScale();
        // Half the scaled size plus a margin of one unit: a size of 40 at scale 1 reaches 21 units
        // from the centre. The second component holds the z extent. The box follows the world
        // axes, so the ground's rotation plays no part, and where two boxes overlap the first one
        // found wins.
        const glm::vec2 half = ground->Size * glm::vec2(scale.x, scale.z) * 0.5f + 1.0f;
        if (std::abs(p.x - c.x) <= half.x && std::abs(p.z - c.z) <= half.y)
            return ground;
    }
    return nullptr;
}

bool Bot::InReach(glm::vec3 p) const
{
    // Another ground is reached only through a gate, and there is none yet.
    const Locator* locator = Locator::Instance();
    if (!locator || !locator->PlayerInstance)
        return false;
    // Compares grounds, not paths: a point on the player's ground counts even if something stands
    // in the way. The walk's time limit in Act covers a goal that cannot be walked to.
    return GroundOf(p) == GroundOf(locator->PlayerInstance->GetTransform().Position());
}

const Teleporter* Bot::GateHere() const
{
    for (const Teleporter* gate : _scene.FindObjectsOfType<Teleporter>())
        if (Shown(*gate) && InReach(gate->GetTransform().Position()))
            return gate;
    return nullptr;
}

// Wider than InReach: a point also counts when one trip through an unlocked gate can lead to its
// ground. Decide filters its goals with InReach, since they must be walked to now, while
// WorkElsewhere and the finish test in Observe ask this question.
bool Bot::Reachable(glm::vec3 p) const
{
    if (InReach(p))
        return true;
    // An open gate on this ground leads to a gate on that one.
    if (!Teleporter::Unlocked || !GateHere())
        return false;
    const platform::NavMeshSurface* there = GroundOf(p);
    for (const Teleporter* gate : _scene.FindObjectsOfType<Teleporter>(true))
        if (GroundOf(gate->GetTransform().Position()) == there)
            return true;
    return false;
}

Bot::Bot(platform::Scene& scene, const platform::FrameDriverOptions& options)
    : _scene(scene), _options(options), _steering(options.ScreenSize)
{
    _report.Label = options.Label.empty() ? std::string("shipped") : options.Label;
    _report.Seed = options.Seed;
    _report.Dt = options.Dt;
    for (const char* name : {"first wood", "first house", "first money", "tutorial done"})
        Milestone(std::string("+") + name); // listed, not reached yet
    // What the content lacks is noted on its milestone at the start. Finish leaves milestones with
    // a note out of its list of what was not reached, so a scene without a gate is not reported as
    // having missed it.
    bool gate = false;
    scene.ForEachObject([&](platform::GameObject& o) { gate = gate || o.CompareTag("teleporter"); });
    const auto sites = scene.FindObjectsOfType<BuildingSite>(true);
    const bool beachHouse =
        std::any_of(sites.begin(), sites.end(),
                    [](const BuildingSite* s) { return s->BuildingType == FacilityTypes::HouseBeach; });
    // Both names must be listed before the notes below are set: operator[] on an unknown name
    // would add it with index 0, and the note would land on the first milestone.
    Milestone("+gate");
    Milestone("+first Beach house");
    if (!gate)
        _report.Milestones[_milestoneIndex["gate"]].Note = "not in this content";
    if (!beachHouse)
        _report.Milestones[_milestoneIndex["first Beach house"]].Note = "not in this content";
    Milestone("+every site built");
    Milestone("+every ladder at its top");

    // The earlier run is read now: a wrong file must not cost a whole run.
    if (!options.CompareWith.empty())
    {
        std::ifstream in(options.CompareWith, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RunReport earlier;
        std::string error;
        if (!in.is_open() || !ParseReportJson(text, earlier, error))
        {
            platform::Log::Error("--compare {}: {}", options.CompareWith.string(),
                                 in.is_open() ? error : std::string("cannot be read"));
            // Ends the run at the first NextFrame and makes Finish return ExitBadInput before it
            // writes a report.
            _badCompare = true;
        }
        else
            _earlier = std::move(earlier);
    }
}

// Records the time a milestone is first reached; later calls for the same name change nothing, so
// Observe can repeat them at each look. A name that was not listed beforehand is added at the end.
// The index holds positions rather than pointers, because the report's vector moves its records as
// it grows.
void Bot::Milestone(const std::string& name)
{
    // A leading '+' lists a milestone without reaching it.
    const bool listOnly = !name.empty() && name.front() == '+';
    const std::string key = listOnly ? name.substr(1) : name;
    auto it = _milestoneIndex.find(key);
    if (it == _milestoneIndex.end())
    {
        it = _milestoneIndex.emplace(key, _report.Milestones.size()).first;
        _report.Milestones.push_back({key, std::nullopt, ""});
    }
    MilestoneRecord& m = _report.Milestones[it->second];
    if (!listOnly && !m.Time)
    {
        m.Time = _time;
        // A note says why a milestone could not be reached, so it goes once the milestone has
        // been.
        m.Note.clear();
        platform::Log::Info("Autoplay: {} at {:.1f} s", key, _time);
    }
}

// Lists the next step of each thing that can still be bought, whether or not the wallet covers it,
// with the panel and button that sell it. OnSale means it can be bought from where the player is
// now, InReach that its place is on the player's ground. What has reached its top drops out, so an
// empty list means that nothing is left to buy.
std::vector<Offer> Bot::GatherOffers() const
{
    std::vector<Offer> out;
    const Locator* locator = Locator::Instance();
    if (!locator || !locator->PlayerInstance)
        return out;
    const Player& player = *locator->PlayerInstance;
    const auto helpers = _scene.FindObjectsOfType<AIHelper>(true);
    for (UpgradeZone* zone : _scene.FindObjectsOfType<UpgradeZone>(true))
    {
        // Marks where this zone's offers begin, so that the loop after the switch fills in OnSale
        // and InReach for these and not for earlier zones.
        const std::size_t before = out.size();
        const UpgradeZoneTypes type = zone->Type;
        switch (type)
        {
        case UpgradeZoneTypes::Player:
            if (const PlayerData* data = locator->PlayerDataInstance)
            {
                AddLadderOffer(out, "player speed", data->MovementSpeed, player.MovementSpeedLevel, zone,
                               locator->UIPlayerUpgradePanel, locator->PlayerMovementSpeed);
                AddLadderOffer(out, "player carry", data->CarryLimit, player.CarryLimitLevel, zone,
                               locator->UIPlayerUpgradePanel, locator->PlayerCarryLimit);
            }
            break;
        case UpgradeZoneTypes::Chef:
        case UpgradeZoneTypes::Barrista:
        case UpgradeZoneTypes::ForestWoodcutter:
        case UpgradeZoneTypes::BeachWoodcutter:
        {
            const ResourceProducer* station = zone->ResourceProducerReference;
            // The kind holds pointers to members of the locator and functions that pick the
            // ladders, so one block serves all four station types. A station whose resource has no
            // kind, or that has no zone data, offers nothing.
            const StationKind* kind = station ? StationKindOf(station->ResourceType) : nullptr;
            if (!kind || !station->ZoneDataReference)
                break;
            const ZoneData& data = *station->ZoneDataReference;
            const std::string name = station->GetGameObject().Name();
            // Member access binds tighter than the pointer-to-member operator: this reads the
            // member pointer from the kind and then applies it to the locator.
            platform::GameObject* panel = locator->*kind->Panel;
            AddLadderOffer(out, name + " speed", kind->Intervals(data), station->IntervalLevel(), zone, panel,
                           locator->*kind->SpeedRow);
            AddLadderOffer(out, name + " capacity", kind->Limits(data), station->CapacityLevel(), zone, panel,
                           locator->*kind->CapacityRow);
            break;
        }
        case UpgradeZoneTypes::ForestHelper:
        case UpgradeZoneTypes::BeachHelper:
        {
            const ZoneTypes helperZone = zone->HelperZone();
            const ZoneRecord record = locator->Zone(helperZone);
            const ZoneData* data = record.Data;
            if (!data)
                break;
            const std::string name = fmt::format("{} helper", ZoneName(helperZone));
            // Until the helper is hired, the hire is its single offer; the two ladders follow
            // after it. Decide recognises these offers by the leading "hire " in the name, so the
            // wording must match there.
            if (!zone->HelperPurchased())
            {
                if (platform::Button* buy = record.HelperBuyButton)
                    out.push_back({"hire " + name, data->HelperPurchasePrice, zone,
                                   record.HelperPurchasePanel, buy, false});
                break;
            }
            auto helper = std::find_if(helpers.begin(), helpers.end(),
                                       [&](const AIHelper* h) { return h->ZoneType == helperZone; });
            if (helper == helpers.end())
                break;
            AddLadderOffer(out, name + " speed", data->HelperMovementSpeed, (*helper)->MovementSpeedLevel(),
                           zone, locator->UIHelperUpgradePanel, locator->HelperMovementSpeed);
            AddLadderOffer(out, name + " carry", data->HelperCarryLimit, (*helper)->CarryLimitLevel, zone,
                           locator->UIHelperUpgradePanel, locator->HelperCarryLimit);
            break;
        }
        case UpgradeZoneTypes::ForestHouse:
        case UpgradeZoneTypes::BeachHouse:
        {
            Facility* house = zone->HouseReference;
            if (!house || !Shown(*house))
                break; // a house waiting in its pool sells nothing
            const std::vector<FacilityData>* levels = house->GetZoneFacilityDataArray();
            // With Level 0 the next index is 1: the offer is called "house 2" and is sold by
            // House1Card. Index 2 belongs to House2Card, and as there are two cards, a higher
            // index is not offered even if the data has more levels.
            const std::size_t next = std::size_t(house->Level) + 1;
            if (!levels || next >= levels->size() || next > 2)
                break;
            const ZoneRecord record = locator->Zone(ZoneOf(type));
            const HouseCard* card = next == 1 ? record.House1Card : record.House2Card;
            if (card && card->BuyButton)
                out.push_back(
                    {fmt::format("{} house {}",
                                 house->BuiltFrom ? house->BuiltFrom->GetGameObject().Name() : "a", next + 1),
                     (*levels)[next].Price, zone, record.HouseUpgradePanel, card->BuyButton, false});
            break;
        }
        }
        for (std::size_t i = before; i < out.size(); ++i)
        {
            // An upgrade zone that is hidden for now stays in the list with OnSale false. Decide
            // passes it over, but the finish test still counts it as something left to buy.
            out[i].OnSale = Shown(*zone) && InReach(zone->GetTransform().Position());
            out[i].InReach = InReach(zone->GetTransform().Position());
        }
    }
    if (!Teleporter::Unlocked)
        for (Teleporter* gate : _scene.FindObjectsOfType<Teleporter>(true))
        {
            // One payment opens every gate: the nearest one on this ground is the one to stand in.
            const bool here = Shown(*gate) && InReach(gate->GetTransform().Position());
            // Gate offers are added one after another with nothing in between, so the last entry
            // shows whether a gate is listed already. The first is kept unless it cannot be used
            // from here and this one can.
            if (!out.empty() && out.back().Gate)
            {
                if (here && !out.back().OnSale)
                    out.back() = {"gate",  gate->Price - std::min(gate->Price, gate->ReceivedMoney()),
                                  nullptr, nullptr,
                                  nullptr, true,
                                  true,    gate};
                continue;
            }
            // The price is what is still to be paid: 100 with 30 received gives 70. Taking the
            // smaller of the two first keeps the unsigned subtraction from wrapping when more was
            // received than the price.
            out.push_back({"gate", gate->Price - std::min(gate->Price, gate->ReceivedMoney()), nullptr,
                           nullptr, nullptr, here, here, gate});
        }
    if (locator->PlayerDataInstance && locator->PurchaseHoverboardButton && !player.HoverboardPurchased())
    {
        platform::GameObject* hud = _scene.Find("/UI/HoverboardButton");
        // Sold from the HUD and not from a zone, so the zone is null and it counts as in reach on
        // any ground. An unbought board therefore keeps the game from being counted as finished.
        out.push_back({"hoverboard", locator->PlayerDataInstance->HoverboardPrice, nullptr,
                       locator->UIBuyHoverboardPanel, locator->PurchaseHoverboardButton, Shown(hud), true});
    }
    return out;
}

bool Bot::NextFrame(platform::FrameInput& input)
{
    // Observe sets the stalled and finished flags after a frame, so they take effect here at the
    // start of the next one. Minutes are game time, as the clock adds up Dt.
    if (_badCompare || _stalled || _finished || _time >= _options.Minutes * 60.0f)
        return false;
    input.Dt = _options.Dt;
    input.ScreenSize = _options.ScreenSize;
    _steered = false;
    input.Pointer = Act();
    if (!_steered)
        _steering.Released(); // whatever the finger did this frame, the next drag starts afresh
    return true;
}

// Aims at the centre of the widget, or at the steering's press point if it has no UiRect. The text
// names a purchase for Act to confirm by; an empty one marks a tap that buys nothing itself, such
// as opening or closing a panel.
void Bot::StartTap(const platform::GameObject& widget, std::string what)
{
    const platform::UiRect* rect = widget.GetComponent<platform::UiRect>();
    _tap.At = rect ? rect->ScreenRect(_options.ScreenSize).Center() : _steering.PressPoint();
    _tap.Frame = 0;
    _tapWhat = std::move(what);
    _phase = Phase::Tap;
    _steering.Clear();
}

// The subject is stored without its type, and WaitOver casts it back by the wait kind. The two
// must match: WaitCollect takes a ResourceProducer, WaitBuild a BuildingSite, WaitDropOff a
// Facility and WaitMoney a MoneyStack.
void Bot::StartWalk(glm::vec3 goal, float radius, std::string intent, int waitKind, const void* subject)
{
    _steering.SetGoal(goal, radius);
    // Remembers the ground the walk starts on. Act ends the walk when the player stands on another
    // one, since a goal on the old ground can no longer be walked to.
    _walkGround = GroundOf(Locator::Instance()->PlayerInstance->GetTransform().Position());
    _intent = std::move(intent);
    _waitKind = waitKind;
    _subject = subject;
    _waited = 0.0f;
    _phase = Phase::Walk;
}

// Runs ahead of the phases in Act, so a panel that opens during a walk or a wait takes over at
// once. It buys one thing per tap and is asked again after it, until nothing affordable is left,
// and then taps the close control. A tap already under way is left to finish first.
bool Bot::HandleOpenPanel(platform::PointerSample& pointer)
{
    if (_phase == Phase::Tap)
        return false;
    const Locator* locator = Locator::Instance();
    if (!locator)
        return false;
    platform::GameObject* open = nullptr;
    for (platform::GameObject* panel :
         {locator->UIBuyHoverboardPanel, locator->UIPlayerUpgradePanel, locator->UIChefUpgradePanel,
          locator->UIBarristaUpgradePanel, locator->UIWoodcutterUpgradePanel, locator->UIHelperUpgradePanel,
          locator->UIForestHelperPurchasePanel, locator->UIBeachHelperPurchasePanel,
          locator->UIForestHouseUpgradePanel, locator->UIBeachHouseUpgradePanel})
        if (Shown(panel))
            open = panel;
    if (!open)
        return false;
    // In an open panel: what the wallet covers, cheapest first, then the close control.
    const std::uint32_t money = locator->PlayerInstance->Money();
    const Offer* best = nullptr;
    const std::vector<Offer> offers = GatherOffers();
    // The panel is compared first for a reason: gate offers have neither panel nor button, and as
    // the open panel is not null, they drop out before the button is used.
    for (const Offer& offer : offers)
        if (offer.Panel == open && offer.Price <= money && offer.Button->Interactable() &&
            offer.Button->GetGameObject().ActiveInHierarchy() && (!best || offer.Price < best->Price))
            best = &offer;
    if (best)
    {
        // Act checks the tap a few frames later, when the money has already been taken, so the
        // wallet and the price are noted now for the report.
        _moneyBeforeTap = money;
        _tapPrice = best->Price;
        StartTap(best->Button->GetGameObject(), best->What);
    }
    else if (platform::Button* close = FindClose(*open))
    {
        const glm::vec3 at = locator->PlayerInstance->GetTransform().Position();
        // Closing leaves the player standing in the zone, within 2 units of its centre. Decide
        // needs to know which zone that is, so that it walks out before it tries to buy there
        // again.
        _leaveZone = nullptr;
        for (const UpgradeZone* zone : _scene.FindObjectsOfType<UpgradeZone>())
            if (Flat(zone->GetTransform().Position(), at) < 2.0f)
                _leaveZone = zone;
        StartTap(close->GetGameObject(), "");
    }
    else
        return false;
    // The finger stays up in this frame; the tap itself starts with the next call of Act.
    pointer = {false, _steering.PressPoint()};
    return true;
}

platform::PointerSample Bot::Act()
{
    const platform::PointerSample lifted{false, _steering.PressPoint()};
    platform::PointerSample pointer = lifted;
    // Must come before the phase switch: with a panel open, a walk or a new decision would go on
    // behind it.
    if (HandleOpenPanel(pointer))
        return pointer;
    const Player* player = Locator::Instance() ? Locator::Instance()->PlayerInstance : nullptr;
    if (!player)
        return lifted;
    switch (_phase)
    {
    case Phase::Tap:
        // A tap takes four frames: let go, press, release, and then look at what it did. The scene
        // thus gets the press and the release in separate frames, and the purchase has gone
        // through the game before it is checked.
        switch (_tap.Frame++)
        {
        case 0:
            return lifted; // the stick lets go first
        case 1:
            return {true, _tap.At};
        case 2:
            return {false, _tap.At};
        default:
            if (!_tapWhat.empty())
            {
                const std::vector<Offer> offers = GatherOffers();
                // The purchase worked if its name is no longer on sale: "player speed 2" has
                // become "player speed 3" or is gone. If it is still there, nothing is recorded
                // and the bot decides anew.
                const bool stillOffered =
                    std::any_of(offers.begin(), offers.end(),
                                [&](const Offer& o) { return o.What == _tapWhat && o.OnSale; });
                if (!stillOffered)
                {
                    _report.Purchases.push_back({_time, _tapWhat, _tapPrice, _moneyBeforeTap});
                    // Two points at the same time, before and after, make the spending a vertical
                    // step in the money line and not a slope between two samples.
                    _report.Money.push_back({_time, _moneyBeforeTap});
                    _report.Money.push_back({_time, player->Money()});
                    Milestone("bought: " + _tapWhat);
                    Progress();
                }
                _tapWhat.clear();
            }
            _phase = Phase::Decide;
            return lifted;
        }
    case Phase::Walk:
    {
        bool arrived = false;
        _steered = true;
        pointer = _steering.Steer(_scene, player->GetTransform().Position(), _options.Dt, arrived);
        // Counts the walk here and the stop after arrival, which is why arriving sets it back to
        // zero.
        _waited += _options.Dt;
        if (arrived)
        {
            _phase = Phase::Wait;
            _waited = 0.0f;
        }
        else if (_waited > 45.0f || WaitOver() || GroundOf(player->GetTransform().Position()) != _walkGround)
        {
            if (_waited > 45.0f)
            {
                const glm::vec3 p = player->GetTransform().Position();
                platform::Log::Warning(
                    "Autoplay: gave up walking to {} at ({:.1f}, {:.1f}), from ({:.1f}, {:.1f})", _intent,
                    _steering.Goal().x, _steering.Goal().z, p.x, p.z);
            }
            _phase = Phase::Decide; // gave up on it, or it is no longer worth the walk
        }
        return pointer;
    }
    // The finger stays up while the player stands at the goal; standing there is what collects,
    // delivers, pays or opens a panel.
    case Phase::Wait:
        _waited += _options.Dt;
        if (WaitOver())
            _phase = Phase::Decide;
        return lifted;
    case Phase::Decide:
        return Decide();
    }
    return lifted;
}

// Asked both on the way and at the goal. The time limits apply only once the player has arrived;
// the other conditions also end a walk that has lost its point, such as one to a pile that is
// already empty. For _subject to be read correctly, _waitKind must be the one that was set
// together with it.
bool Bot::WaitOver()
{
    const Player& player = *Locator::Instance()->PlayerInstance;
    const std::size_t load = player.CollectedResources.Count();
    const bool walking = _phase == Phase::Walk;
    switch (_waitKind)
    {
    case WaitCollect:
    {
        const auto* station = static_cast<const ResourceProducer*>(_subject);
        // _want is the total to have in hand, not the number to add, so goods of this type carried
        // from before count. A full stack ends the stop even if the wanted number was not reached.
        return !Shown(*station) || load >= static_cast<std::size_t>(player.CarryLimit()) ||
               (!walking && (Carried(player, station->ResourceType) >= _want || _waited > 25.0f));
    }
    case WaitBuild:
    {
        const auto* site = static_cast<const BuildingSite*>(_subject);
        return site->IsBuilt || Carried(player, ResourceTypes::Wood) == 0 || (!walking && _waited > 20.0f);
    }
    case WaitDropOff:
    {
        auto* facility = const_cast<Facility*>(static_cast<const Facility*>(_subject));
        return !Shown(*facility) || !facility->AcceptingResources() || !facility->NeedsMoreResources() ||
               Carried(player, facility->GetCurrentLevelData().RequiredResourceType) == 0 ||
               (!walking && _waited > 10.0f);
    }
    case WaitMoney:
    {
        const auto* stack = static_cast<const MoneyStack*>(_subject);
        return !Shown(*stack) || stack->MoneyList.empty() || (!walking && _waited > 10.0f);
    }
    case WaitZone:
        // When the zone's panel opens, HandleOpenPanel takes over before this limit matters. It
        // runs out only if no panel came, and the bot then decides again.
        return !walking && _waited > 2.5f;
    case WaitTrash:
        return load == 0 || (!walking && _waited > 3.0f);
    case WaitIdle:
        return !walking && _waited > 0.5f;
    case WaitGatePaid:
        // Paid, the gate carries the player on at once; the bot waits for the trip.
        return GroundOf(player.GetTransform().Position()) != _tripFrom ||
               (!Teleporter::Unlocked && player.Money() == 0) || (!walking && _waited > 90.0f);
    case WaitTrip:
        return GroundOf(player.GetTransform().Position()) != _tripFrom || (!walking && _waited > 10.0f);
    default:
        return !walking;
    }
}

// Tells whether a trip through the gate would pay: a plot to build, an upgrade zone with something
// to sell, a facility waiting for goods, or a large pile of money. Without this test a bot with
// nothing to do would cross over and back for no gain.
bool Bot::WorkElsewhere() const
{
    auto elsewhere = [&](const platform::Component& c)
    { return Shown(c) && !InReach(c.GetTransform().Position()) && Reachable(c.GetTransform().Position()); };
    for (const BuildingSite* s : _scene.FindObjectsOfType<BuildingSite>())
        if (!s->IsBuilt && elsewhere(*s))
            return true;
    for (const Offer& o : GatherOffers())
        if (o.Zone && !o.InReach && Shown(*o.Zone) && Reachable(o.Zone->GetTransform().Position()))
            return true;
    for (Facility* f : _scene.FindObjectsOfType<Facility>())
        if (elsewhere(*f) &&
            ((f->AcceptingResources() && f->NeedsMoreResources()) ||
             (f->MoneyStackReference && f->MoneyStackReference->MoneyList.size() >= EnoughBanknotes)))
            return true;
    return false;
}

// Picks one goal by a fixed order of importance; the first step that finds something starts a walk
// or a tap and returns. The scene is read afresh here and no plan is kept, so after each stop the
// choice fits what has changed meanwhile. The finger is up in this frame, and the walk or tap
// begins in the next.
platform::PointerSample Bot::Decide()
{
    const platform::PointerSample lifted{false, _steering.PressPoint()};
    const Locator& locator = *Locator::Instance();
    const Player& player = *locator.PlayerInstance;
    const glm::vec3 at = player.GetTransform().Position();
    const std::size_t load = player.CollectedResources.Count();
    // A negative limit is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned number.
    const std::size_t limit = static_cast<std::size_t>(std::max(0, player.CarryLimit()));

    // Riding is faster: a bought board is always on.
    if (player.HoverboardPurchased() && !player.HoverboardActive())
        if (platform::GameObject* hud = _scene.Find("/UI/HoverboardButton"); Shown(hud))
        {
            StartTap(*hud, "");
            return lifted;
        }

    // Only what the player can walk to counts.
    auto reachable = [&](auto all)
    {
        // The list comes in by value, so what is removed here is missing from the returned copy
        // alone.
        std::erase_if(all,
                      [&](const platform::Component* c) { return !InReach(c->GetTransform().Position()); });
        return all;
    };
    const auto sites = reachable(_scene.FindObjectsOfType<BuildingSite>());
    const auto facilities = reachable(_scene.FindObjectsOfType<Facility>());
    const auto stations = reachable(_scene.FindObjectsOfType<ResourceProducer>());
    const auto stacks = reachable(_scene.FindObjectsOfType<MoneyStack>());
    const auto dropoffs = reachable(_scene.FindObjectsOfType<ResourceDropoffZone>());

    // A plot stops asking for wood once all of it is in, which can be before IsBuilt is set.
    auto openSite = [](const BuildingSite* s) { return !s->IsBuilt && s->TotalAddedWood < s->RequiredWood; };
    auto wants = [](Facility* f, ResourceTypes type)
    {
        return f->AcceptingResources() && f->NeedsMoreResources() &&
               f->GetCurrentLevelData().RequiredResourceType == type;
    };
    auto mat = [&](const Facility* f) -> const ResourceDropoffZone*
    {
        // Null if the facility has no mat on this ground. The delivery step skips such a facility,
        // as there is no place to stand and hand goods over.
        for (const ResourceDropoffZone* d : dropoffs)
            if (d->FacilityReference == f)
                return d;
        return nullptr;
    };

    // 1. Goods in hand go where they are wanted, nearest first.
    if (Carried(player, ResourceTypes::Wood) > 0)
    {
        const BuildingSite* best = nullptr;
        for (const BuildingSite* s : sites)
            if (openSite(s) &&
                (!best || Flat(s->GetTransform().Position(), at) < Flat(best->GetTransform().Position(), at)))
                best = s;
        if (best)
        {
            StartWalk(best->GetTransform().Position(), 0.5f, "wood into " + best->GetGameObject().Name(),
                      WaitBuild, best);
            return lifted;
        }
    }
    for (ResourceTypes type : {ResourceTypes::Burger, ResourceTypes::Cocktail})
    {
        // The types are tried in turn, so burgers in hand are delivered before cocktails even if a
        // mat for cocktails is nearer.
        if (Carried(player, type) == 0)
            continue;
        Facility* best = nullptr;
        const ResourceDropoffZone* bestMat = nullptr;
        for (Facility* f : facilities)
            if (const ResourceDropoffZone* m = mat(f); m && wants(f, type))
                if (!best ||
                    Flat(m->GetTransform().Position(), at) < Flat(bestMat->GetTransform().Position(), at))
                {
                    best = f;
                    bestMat = m;
                }
        if (best)
        {
            StartWalk(bestMat->GetTransform().Position(), 0.4f,
                      fmt::format("{} into {}", ResourceName(type), FacilityName(*best)), WaitDropOff, best);
            return lifted;
        }
    }

    // 2. The next purchase: the cheapest thing on sale that the game needs next. A woodcutter's
    // upgrades only help while a plot waits for wood; otherwise they come after everything else.
    // Money for the gate is saved once the helpers here are hired.
    const bool plotOpen = std::any_of(sites.begin(), sites.end(), openSite);
    std::vector<Offer> offers = GatherOffers();
    const Offer* target = nullptr;
    // The gate opens another zone and its income: once every helper here is hired, it comes first.
    const bool helpersHired =
        std::none_of(offers.begin(), offers.end(),
                     [](const Offer& o) { return o.InReach && o.What.starts_with("hire "); });
    // First part of the sorting key, with the price as the second. The gate gets -1 once no hire
    // is left on this ground, woodcutter upgrades get 1 while no plot needs wood, and the rest get
    // 0. A speed upgrade for 500 (0, 500) thus goes ahead of a woodcutter's for 50 (1, 50).
    auto later = [&](const Offer& o)
    {
        if (o.Gate)
            return helpersHired ? -1 : 0;
        const bool woodcutter = o.Zone && (o.Zone->Type == UpgradeZoneTypes::ForestWoodcutter ||
                                           o.Zone->Type == UpgradeZoneTypes::BeachWoodcutter);
        return !plotOpen && woodcutter ? 1 : 0;
    };
    // The target is chosen without looking at the wallet. If the money does not reach, this step
    // buys nothing cheaper instead, and the steps below earn until it does. The pointer leads into
    // the offers, so that list must stay unchanged while the target is in use.
    for (const Offer& o : offers)
        if (o.OnSale &&
            (!target || std::make_pair(later(o), o.Price) < std::make_pair(later(*target), target->Price)))
            target = &o;
    if (target && player.Money() >= target->Price)
    {
        if (target->Gate)
        {
            // Paid coin by coin while the player stands in it.
            _tripFrom = GroundOf(at);
            StartWalk(target->Gate->GetTransform().Position(), 0.6f, "the gate", WaitGatePaid, target->Gate);
            return lifted;
        }
        // Without a zone this is the hoverboard. The tap goes to the HUD button and not to the one
        // that buys, so its text is empty; once the panel shows, HandleOpenPanel makes the
        // purchase.
        if (!target->Zone)
        {
            if (platform::GameObject* hud = _scene.Find("/UI/HoverboardButton"))
            {
                _intent = "the " + target->What;
                StartTap(*hud, "");
                return lifted;
            }
        }
        else
        {
            const glm::vec3 zone = target->Zone->GetTransform().Position();
            if (_leaveZone == target->Zone && Flat(zone, at) < 3.0f)
            {
                // Its panel was closed with the player inside: step out so that it opens again.
                glm::vec3 away = at - zone;
                away.y = 0.0f;
                // Normalising a vector of nearly no length would give no usable direction, so a
                // player standing at the centre is sent along negative z.
                away = glm::length(away) > 0.1f ? glm::normalize(away) : glm::vec3(0.0f, 0.0f, -1.0f);
                // The goal lies 3.2 units from the centre, just beyond the 3 units of the test
                // above. WaitNone ends as soon as the player arrives, so the next decision can
                // head back in.
                StartWalk(zone + away * 3.2f, 0.4f, "out of the zone of " + target->What, WaitNone, nullptr);
                _leaveZone = nullptr;
                return lifted;
            }
            StartWalk(zone, 0.4f, "buying " + target->What, WaitZone, target->Zone);
            return lifted;
        }
    }

    // 3. Money on the piles, when it buys the next thing or is a good heap.
    const MoneyStack* nearestPile = nullptr;
    // Counted over all piles on this ground, while the walk goes to the nearest one. With 7 notes
    // on one pile and 5 on another the 12 are reached, and after the first pile the rest may have
    // to wait for step 7.
    std::size_t banknotes = 0;
    for (const MoneyStack* s : stacks)
        if (!s->MoneyList.empty())
        {
            banknotes += s->MoneyList.size();
            if (!nearestPile ||
                Flat(s->GetTransform().Position(), at) < Flat(nearestPile->GetTransform().Position(), at))
                nearestPile = s;
        }
    const Onboarding* tutorial = _scene.FindObjectOfType<Onboarding>();
    const bool tutorialWantsMoney = tutorial && tutorial->Stage() == OnboardingStages::GetMoney;
    if (nearestPile && (tutorialWantsMoney || banknotes >= EnoughBanknotes ||
                        (target && player.Money() + banknotes * BanknoteWorth >= target->Price)))
    {
        StartWalk(nearestPile->GetTransform().Position(), 0.5f, "the money", WaitMoney, nearestPile);
        return lifted;
    }

    // 4. Fetch what the plots and the facilities wait for.
    std::size_t woodNeeded = 0;
    const BuildingSite* woodFor = nullptr;
    for (const BuildingSite* s : sites)
        if (openSite(s))
        {
            woodNeeded += s->RequiredWood - s->TotalAddedWood;
            // The first open plot gives its name to the intent; the amount fetched covers the open
            // plots together.
            woodFor = woodFor ? woodFor : s;
        }
    for (ResourceTypes type : {ResourceTypes::Wood, ResourceTypes::Burger, ResourceTypes::Cocktail})
    {
        std::size_t needed = 0;
        std::string forWhat;
        if (type == ResourceTypes::Wood)
        {
            needed = woodNeeded;
            forWhat = woodFor ? woodFor->GetGameObject().Name() : "";
        }
        else
            for (Facility* f : facilities)
                if (wants(f, type))
                {
                    needed += f->GetCurrentLevelData().RequiredResourceCount - f->SentResourceCount;
                    if (forWhat.empty())
                        forWhat = FacilityName(*f);
                }
        const std::size_t have = Carried(player, type);
        // Skipped when enough is in hand or no room is left. This also guarantees that the load is
        // below the limit, so the subtraction further down cannot wrap.
        if (needed <= have || load >= limit)
            continue;
        const ResourceProducer* best = nullptr;
        for (const ResourceProducer* p : stations)
            if (p->ResourceType == type && p->StackParent &&
                (!best || Flat(p->StackParent->Position(), at) < Flat(best->StackParent->Position(), at)))
                best = p;
        if (!best)
            continue;
        // The free places plus what is held of this type, but no more than is needed. With a limit
        // of 10, a load of 4 of which 1 is this type, and 9 needed, the bot stays until it holds
        // 7.
        _want = std::min(limit - load + have, needed);
        StartWalk(best->StackParent->Position(), 0.5f, fmt::format("{} for {}", ResourceName(type), forWhat),
                  WaitCollect, best);
        return lifted;
    }

    // 5. The tutorial's arrow, when nothing else is to be done (its first lesson shows no plot yet).
    if (tutorial && tutorial->ArrowVisible())
    {
        StartWalk(tutorial->ArrowTargetPosition(), 0.5f, "where the tutorial points", WaitIdle, nullptr);
        return lifted;
    }

    // 6. A full stack nobody wants goes into the bin.
    // Without a bin on this ground the goods wait for the other zone (step 8).
    if (load >= limit && load > 0)
        for (const Trashcan* bin : reachable(_scene.FindObjectsOfType<Trashcan>()))
        {
            StartWalk(bin->GetTransform().Position(), 0.5f, "the trash can", WaitTrash, nullptr);
            return lifted;
        }

    // 7. Any money at all.
    if (nearestPile)
    {
        StartWalk(nearestPile->GetTransform().Position(), 0.5f, "the money", WaitMoney, nearestPile);
        return lifted;
    }

    // 8. Nothing left here: through an open gate when the other ground has work (a plot, something
    // on sale, goods or money waiting), else wait for the next thing to happen.
    if (const Teleporter* gate = GateHere(); gate && Teleporter::Unlocked && WorkElsewhere())
    {
        _tripFrom = GroundOf(at);
        StartWalk(gate->GetTransform().Position(), 0.6f, "the gate to the other zone", WaitTrip, gate);
        return lifted;
    }
    _intent = target ? fmt::format("money for {} ({} of {})", target->What, player.Money(), target->Price)
                     : std::string("something to do");
    // There is nothing to walk to, so the phase is set directly and StartWalk is not used. After
    // half a second the bot decides again. The intent set above is what the stall message will
    // quote.
    _waitKind = WaitIdle;
    _waited = 0.0f;
    _phase = Phase::Wait;
    return lifted;
}

void Bot::FrameDone()
{
    // Adds up the fixed step, so the times in the report are game time and do not depend on how
    // fast the run goes. The clock must move before Observe, which stamps its records with it.
    _time += _options.Dt;
    Observe();
}

// Fills the report from what the scene shows and not from what the bot meant to do, so events that
// came about without it are counted too. Money and wood are checked each frame; the costlier
// searches over the scene wait for LookInterval.
void Bot::Observe()
{
    const Locator* locator = Locator::Instance();
    if (!locator || !locator->PlayerInstance)
        return;
    const Player& player = *locator->PlayerInstance;
    _sinceProgress += _options.Dt;

    // A gain counts as progress, while spending does so through the purchase it paid for. The last
    // value is stored either way, so the next gain is measured from the wallet after spending, and
    // Finish reports it as the final money.
    if (player.Money() > _lastMoney)
    {
        Milestone("first money");
        Progress();
    }
    _lastMoney = player.Money();
    if (Carried(player, ResourceTypes::Wood) > 0)
        Milestone("first wood");

    // The rest looks over the whole scene: four times a game second is often enough, and the idle
    // times below are counted over the time since the last look.
    _sinceLook += _options.Dt;
    const bool buying = _phase == Phase::Tap && !_tapWhat.empty(); // its purchase is counted first
    if (_sinceLook < LookInterval && !buying)
        return;
    const float span = _sinceLook;
    _sinceLook = 0.0f;

    // The tutorial counts as done when its Onboarding object can no longer be found. The flag ends
    // the search after that.
    if (!_tutorialDone && !_scene.FindObjectOfType<Onboarding>(true))
    {
        _tutorialDone = true;
        Milestone("tutorial done");
    }

    if (Teleporter::Unlocked && !_gateSeen)
    {
        _gateSeen = true;
        const auto gates = _scene.FindObjectsOfType<Teleporter>(true);
        const std::uint32_t price = gates.empty() ? 0 : gates.front()->Price;
        // The gate is paid while the player stands in it and not by a tap, so Act never sees this
        // purchase and it is recorded here. The price is the whole price, not what was still to be
        // paid.
        _report.Purchases.push_back({_time, "gate", price, _gateMoneyBefore});
        Milestone("gate");
        Progress();
    }
    // Held still while the bot is paying at the gate, so it keeps the wallet from before the first
    // coin went in.
    if (!Teleporter::Unlocked && _waitKind != WaitGatePaid)
        _gateMoneyBefore = player.Money();

    bool everySiteBuilt = true;
    bool everySiteInReachBuilt = true;
    std::string outOfReach;
    for (const BuildingSite* site : _scene.FindObjectsOfType<BuildingSite>(true))
    {
        everySiteBuilt = everySiteBuilt && site->IsBuilt;
        // Two results are kept apart: whether all plots are built, which is a milestone, and
        // whether those the player can get to are built, which opens the finish test. The path of
        // a ground that cannot be reached is kept for the note written there.
        if (!site->IsBuilt && !Reachable(site->GetTransform().Position()))
        {
            if (const platform::NavMeshSurface* ground = GroundOf(site->GetTransform().Position()))
                outOfReach = ground->GetGameObject().Path();
        }
        else
            everySiteInReachBuilt = everySiteInReachBuilt && site->IsBuilt;
        // Looking up a plot for the first time adds it as not seen, so each built plot is reported
        // once.
        if (!site->IsBuilt || _builtSeen[site])
            continue;
        _builtSeen[site] = true;
        Milestone("built: " + site->GetGameObject().Name());
        if (IsHouse(site->BuildingType))
            Milestone("first house");
        if (site->BuildingType == FacilityTypes::HouseBeach)
            Milestone("first Beach house");
        Progress();
    }
    if (everySiteBuilt)
        Milestone("every site built");

    // Income: banknotes laid on each facility's pile.
    for (const Facility* f : _scene.FindObjectsOfType<Facility>())
    {
        const MoneyStack* stack = f->MoneyStackReference;
        if (!stack)
            continue;
        const std::string name = FacilityName(*f);
        // The record keeps the time the facility was first seen, and Finish works out its income
        // per minute from then and not from the start of the run.
        auto [it, added] = _incomeIndex.emplace(name, _report.Income.size());
        if (added)
            _report.Income.push_back({name, _time, 0, 0.0f});
        // Growth counts as income and shrinking does not, since that is money being picked up. A
        // pile going from 5 notes to 8 earns 3; emptied and then back at 2, it earns 2 more. The
        // stored size must follow both ways for this to work.
        std::size_t& seen = _banknotes[stack];
        if (stack->MoneyList.size() > seen)
            _report.Income[it->second].Earned +=
                static_cast<std::uint32_t>(stack->MoneyList.size() - seen) * BanknoteWorth;
        seen = stack->MoneyList.size();
    }

    // Idle time: a station with a full pile, a hired helper with nothing to carry.
    auto idle = [&](const std::string& name, bool isIdle)
    {
        auto [it, added] = _idleIndex.emplace(name, _report.Idle.size());
        if (added)
            _report.Idle.push_back({name, 0.0f, 0.0f});
        IdleRecord& r = _report.Idle[it->second];
        // The whole span since the last look is credited to the state found now. Idle over
        // Observed is then the share of idle time, counted from when the station or helper was
        // first seen.
        r.Observed += span;
        if (isIdle)
            r.Idle += span;
    };
    for (const ResourceProducer* p : _scene.FindObjectsOfType<ResourceProducer>())
        idle(p->GetGameObject().Name() + " (station)",
             static_cast<std::int64_t>(p->StackCount()) >= p->ResourceLimit());
    for (const AIHelper* h : _scene.FindObjectsOfType<AIHelper>())
        if (h->Purchased)
            idle(fmt::format("{} (helper, {})", h->GetGameObject().Name(), ZoneName(h->ZoneType)),
                 h->State == AIHelperStates::Idle);

    if (_time >= _nextMemoryLog)
    {
        if (const long kib = ResidentKiB())
            platform::Log::Info("Autoplay memory at {:.0f} min: {} KiB resident", _time / 60.0f, kib);
        _nextMemoryLog += MemoryLogInterval;
    }
    // The next time moves on by whole intervals from the planned one, not from the actual one, so
    // small delays from the looks do not add up.
    if (_time >= _nextSample)
    {
        _report.Money.push_back({_time, player.Money()});
        _nextSample += SampleInterval;
    }

    // While a purchase tap is running the test waits, or the run could end before Act has recorded
    // what was bought.
    if (everySiteInReachBuilt && !buying)
    {
        const std::vector<Offer> offers = GatherOffers();
        // An offer counts if the player can walk to it or take the gate to its zone. Hidden zones
        // count as well, because they may still come to sell something.
        const bool anyInReach =
            std::any_of(offers.begin(), offers.end(),
                        [&](const Offer& o)
                        { return o.InReach || (o.Zone && Reachable(o.Zone->GetTransform().Position())); });
        if (offers.empty())
            Milestone("every ladder at its top");
        if (!anyInReach)
        {
            // All that can be walked to is done; what stands on another ground waits for a gate.
            for (const char* name : {"first Beach house", "every site built", "every ladder at its top"})
            {
                // These names were listed by the constructor, so the lookup finds their own
                // records. One that was reached keeps its time and gets no note.
                MilestoneRecord& m = _report.Milestones[_milestoneIndex[name]];
                if (!m.Time)
                    m.Note = fmt::format("not reachable: {} has no way there in this content",
                                         outOfReach.empty() ? std::string("another ground") : outOfReach);
            }
            _finished = true;
        }
    }
    // A run that finishes in this look is not also called stalled, whatever the time since the
    // last progress.
    if (!_finished && _sinceProgress > StallSeconds)
        _stalled = true;
}

int Bot::Finish()
{
    const Locator* locator = Locator::Instance();
    const glm::vec3 at = locator && locator->PlayerInstance
                             ? locator->PlayerInstance->GetTransform().Position()
                             : glm::vec3(0.0f);
    if (const long kib = ResidentKiB())
        platform::Log::Info("Autoplay memory at the end ({:.0f} min): {} KiB resident", _time / 60.0f, kib);
    // The totals and rates must be in the report before it is copied into the page further down,
    // or the files would lack them.
    _report.PlayedSeconds = _time;
    _report.FinalMoney = _lastMoney;
    _report.Money.push_back({_time, _lastMoney});
    for (FacilityIncome& income : _report.Income)
    {
        const float minutes = (_time - income.Since) / 60.0f;
        // With 600 earned since second 120 and the run ending at 720, ten minutes have passed and
        // the rate is 60. A facility first seen at the very end has no time behind it and gets 0,
        // not a division by zero.
        income.PerMinute = minutes > 0.0f ? float(income.Earned) / minutes : 0.0f;
    }
    int status = platform::ExitSuccess;
    if (_stalled)
    {
        _report.Outcome = "stalled";
        _report.Message = fmt::format(
            "no money gained, nothing built or bought for {:.0f} s of game time; it was trying to "
            "reach {}; the player stood at ({:.1f}, {:.1f})",
            StallSeconds, _intent, at.x, at.z);
        platform::Log::Error("Autoplay stalled at {:.1f} s: {}", _time, _report.Message);
        status = platform::ExitStalled;
    }
    else if (_finished)
    {
        _report.Outcome = "finished";
        platform::Log::Info("Autoplay finished the game in {:.1f} s of game time", _time);
    }
    else
    {
        _report.Outcome = "out of time";
        std::vector<std::string> left;
        // Milestones with a note are left out, because the note already says why they could not be
        // reached.
        for (const MilestoneRecord& m : _report.Milestones)
            if (!m.Time && m.Note.empty())
                left.push_back(m.Name);
        _report.Message =
            fmt::format("after {:.0f} minutes, not reached: {}", _options.Minutes,
                        left.empty() ? std::string("none") : fmt::format("{}", fmt::join(left, ", ")));
        platform::Log::Info("Autoplay: {}", _report.Message);
    }
    if (_badCompare)
        return platform::ExitBadInput;
    // The earlier run goes first on the page, so the two can be compared in order. The JSON form
    // holds this run alone.
    std::vector<RunReport> page{_report};
    if (_earlier)
        page.insert(page.begin(), *_earlier);
    for (const std::filesystem::path& path : _options.Reports)
    {
        // Any ending other than these two spellings gives the HTML page.
        const std::string text = path.extension() == ".json" || path.extension() == ".JSON"
                                     ? ReportJson(_report)
                                     : ReportHtml(page);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        // Closed before the check, because buffered text may reach the disk only now and a full
        // disk would show up here.
        out.close();
        if (!out)
        {
            platform::Log::Error("{}: cannot write the report", path.string());
            // A failed write changes the status only if the run itself went well, so a stall is
            // still reported as a stall.
            if (status == platform::ExitSuccess)
                status = platform::ExitFailure;
        }
        else
            platform::Log::Info("Wrote the economy report to {}", path.string());
    }
    return status;
}

std::unique_ptr<platform::FrameDriver> MakeAutoplay(platform::Scene& scene,
                                                    const platform::FrameDriverOptions& options)
{
    return std::make_unique<Bot>(scene, options);
}

} // namespace game::autoplay
