#pragma once
// The save/load controller: owns the one save record of the process, reads it once at start and
// hands it to every stateful component through `SaveLoaded`, and writes it on every `Save`.
//
// Its Start runs after every other Start (execution order), so the handlers of `SaveLoaded` find
// what their own Starts prepared. Saving is refused until the tutorial is completed (with one warning
// per run, not one per request). The disk is
// never touched on the calling frame: `Save` serialises and hands the bytes to a writer thread
// (logging "Saving the game"), and the controller's frame step logs how the writes went: "Game
// saved" once the record is on disk (one write may carry a burst of saves), an error for every write
// that failed (the record is kept and goes out with the next one), and a note when a pending record
// reached the disk after failures. Quitting writes what is pending and logs that last outcome too.

#include "game/data/save_data.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace game
{

class BuildingSite;
class ResourceProducer;
class SaveFile;

class SaveLoad final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(SaveLoad)
    static constexpr int ExecutionOrder = 10000; ///< Start after every other component's Start
    /// Logged by each Save the writer takes; "Game saved" is logged when a write reaches the disk.
    static constexpr std::string_view SavingMessage = "Saving the game";
    static constexpr std::string_view SavedMessage = "Game saved";
    /// The warning for a save asked for before the tutorial is completed; logged once per run.
    static constexpr std::string_view RefusedMessage =
        "Will not save the game because onboarding is not completed";

    /// Raised once, inside Start, with the record and whether a save file was read.
    static inline platform::ClassEvent<SaveData&, bool> SaveLoaded;

    std::vector<BuildingSite*> BuildingSites; ///< the scene's sites in scene order; entry i of the record
    std::vector<ResourceProducer*> ResourceProducers; ///< the scene's producers in scene order

    SaveLoad();
    ~SaveLoad() override;

    /// The current record. Before the first load it is an empty default record.
    static SaveData& Data();
    /// Writes the record, unless the tutorial is not completed (then no file, and a warning the first
    /// time in the run).
    static void Save();
    /// Marks the record changed: the controller hands it to the writer once, at the end of the
    /// frame (its LateUpdate), or when it is flushed or goes. What gameplay calls after changing
    /// the record; `Save` is for what must go at once.
    static void MarkChanged();
    /// Keeps the record's PlayerMoney with the wallet: every balance earned or spent is copied in and
    /// saved (a balance set back from the record is not). Connected once for the process; later calls
    /// do nothing.
    static void ListenToGameplay();

    /// Builds a new record from the file or from defaults and raises SaveLoaded. Start calls it.
    void Load();
    void FindAllBuildingSites();
    void FindAllResourceProducers();
    /// The record's order: by index among siblings, and for different parents by the parents' places
    /// in the scene (each zone's stations and plots stand in its own prefab).
    static int CompareSiblingIndices(const platform::Component& first, const platform::Component& second);
    [[nodiscard]] bool TryFindBuildingSiteStateFromSaveData(const BuildingSite& site,
                                                            BuildingSiteState*& value) const;
    [[nodiscard]] bool
    TryFindResourceProducerUpgradeStateFromSaveData(const ResourceProducer& producer,
                                                    ResourceProducerUpgradeState*& value) const;

    /// Blocks until every save handed over is on disk (tests, quitting).
    void FlushWrites();

    void Reflect(platform::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    /// Each site's RequiredWood, in the order of BuildingSites: the record's defaults.
    std::vector<std::uint16_t> RequiredWoodOfSites() const;
    void WriteNow();
    void KeepNewerFileAside();
    void ReportWrites();

    std::unique_ptr<SaveFile> _file; ///< null when the data folder cannot be used
    int _failedWrites = 0;           ///< failed durable writes since the last one that worked
    static inline platform::ClassValue<SaveLoad*> _active{nullptr}; ///< the controller that loaded the record
    static inline platform::ClassValue<bool> _refusalReported{false};
    static inline platform::ClassValue<bool> _changed{false}; ///< marked since the last hand-over
    /// Saves when the record was marked changed since the last hand-over.
    static void HandOverIfChanged(); ///< RefusedMessage was logged this run
};

} // namespace game
