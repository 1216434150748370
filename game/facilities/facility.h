#pragma once
// A house or a table standing where a building site was built: the heart of the income loop.
// It asks for goods, counts what is sent and what lands, calls visitors when ready, counts them in,
// is used for a while, lets its visitors out one by one, and puts money on its money stack.
// A house is stocked first and then filled; a table seats its visitors first and then asks for food.

#include "game/data/tuning.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
class Clip;
class ClipAnimation;
class MeshRenderer;
class WorldText;
} // namespace platform

namespace game
{

class AIVisitor;
class BuildingSite;
class GameObjectPool;
class MoneyStack;

class Facility final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Facility)

    static inline platform::ClassEvent<Facility*> BecameReadyForVisitor; ///< can take its next group
    static inline platform::ClassEvent<Facility*> ExpectingResources;    ///< now accepts goods
    static inline platform::ClassEvent<Facility*> SatisfiedResources;    ///< does not accept goods
    static inline platform::ClassEvent<Facility*> CalloutAppeared;       ///< its call-out pops in

    static constexpr float SaturationChangeDuration = 0.25f; ///< seconds of a colour fade
    static constexpr float EvacuationInterval = 0.5f;        ///< seconds between two leaving visitors

    FacilityTypes Type = FacilityTypes::HouseForest;
    std::uint8_t Level = 0;                                 ///< index into the zone's HouseData or TableData
    const platform::Clip* AppearClip = nullptr;             ///< only its length is used
    MoneyStack* MoneyStackReference = nullptr;              ///< where the income goes
    std::vector<platform::MeshRenderer*> FacilityRenderers; ///< meshes whose saturation fades
    platform::ClipAnimation* ResourceCalloutAnimation = nullptr;
    const platform::Clip* ResourceCalloutAppearClip = nullptr; ///< only the names of the three are used
    const platform::Clip* ResourceCalloutDisappearClip = nullptr;
    const platform::Clip* ResourceCalloutChangedClip = nullptr;
    platform::WorldText* ResourceCalloutText = nullptr; ///< "received/required"
    platform::Transform* PathfindingTarget = nullptr;   ///< where visitors walk to a house and come out
    bool HasVisitorAcceptAnimation = false;
    platform::ClipAnimation* VisitorAcceptAnimation = nullptr;
    BuildingSite* BuiltFrom = nullptr;                ///< the site this stands on
    std::vector<platform::Transform*> VisitorAnchors; ///< a table's seats
    /// A table shows its goods call-out (the item and 0/N) while its seats fill, not only once its
    /// visitors sit: from the moment it stands, it says what it will want.
    bool ShowsCalloutWhileSeating = false;
    std::vector<AIVisitor*> TableVisitors; ///< seated visitors by arrival order
    GameObjectPool* Pool = nullptr;        ///< the pool this came from
    std::uint8_t SentResourceCount = 0;    ///< items sent this cycle, in flight or landed
    std::uint8_t CurrentVisitorCount = 0;  ///< visitors inside or seated

    bool AcceptingResources() const { return _acceptingResources; }
    void SetAcceptingResources(bool value);
    std::uint8_t ReceivedResourceCount() const { return _receivedResourceCount; }
    void SetReceivedResourceCount(std::uint8_t value);
    /// One item has landed (a finish callback of its flight).
    void ReceiveResource();
    /// Carriers send only while this and AcceptingResources are true.
    bool NeedsMoreResources();
    /// A visitor has arrived.
    void AddVisitor();

    ZoneTypes GetZoneType() const;
    const std::vector<FacilityData>* GetZoneFacilityDataArray() const;
    const FacilityData& GetCurrentLevelData();
    bool IsHouse() const { return game::IsHouse(Type); }
    bool IsTable() const { return !game::IsHouse(Type); }

    void StartEvacuatingAllVisitors();
    void CreateMoney();
    void PlayFacilityAddVisitorAnimation();
    void StartSaturationChange(float to);
    void UpdateSaturation();
    void RefreshResourceCalloutText();
    void ResetResourceCount();
    /// Back to the pool (a house replaced by a purchase).
    void Recycle();

    bool BeingUsed() const { return _beingUsed; }
    bool BeingEvacuated() const { return _beingEvacuated; }

    void Reflect(platform::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void PlayCallout(const std::string& clipName);
    /// A table calling its visitors pops its call-out in, when its template asks for it.
    void ShowCalloutWhileSeating();

    // Taken from the first facility ever enabled; every callout player must hold clips of these names.
    static inline platform::ClassValue<bool> StaticallyInitialized{false};
    static inline platform::ClassValue<std::string> ResourceCalloutAppearClipName{""};
    static inline platform::ClassValue<std::string> ResourceCalloutDisappearClipName{""};
    static inline platform::ClassValue<std::string> ResourceCalloutChangedClipName{""};
    static inline platform::ClassValue<int> SaturationPropertyId{0};

    bool _acceptingResources = false;
    bool _appearAnimationTimeHasPassed = false;
    float _elapsedSinceStart = 0.0f;
    const std::vector<FacilityData>* _facilityDataArray = nullptr;
    bool _facilityDataArrayInitialized = false;
    bool _beingUsed = false;
    float _beingUsedElapsed = 0.0f;
    bool _beingEvacuated = false;
    float _beingEvacuatedElapsed = 0.0f;
    GameObjectPool* _evacuatedPool = nullptr;
    std::uint8_t _receivedResourceCount = 0;
    bool _changingSaturation = false;
    float _changingSaturationElapsed = 0.0f;
    float _saturationFrom = 0.0f;
    float _saturationTo = 0.0f;
};

} // namespace game
