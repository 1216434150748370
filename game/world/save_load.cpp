#include "game/world/save_load.h"

#include "game/core/gameplay_events.h"
#include "game/data/save_file.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/persistent_data.h"

#include <algorithm>

namespace game
{
namespace
{
// The record lives for the process and is replaced whole at each load; a reset gives a clean one
// to the next scene (and test).
platform::ClassValue<std::shared_ptr<SaveData>> g_data{nullptr};
} // namespace

SaveLoad::SaveLoad() = default;
SaveLoad::~SaveLoad() = default;

void SaveLoad::Reflect(platform::FieldVisitor& v)
{
    // The record as it stands, which is what the next save would write: the helpers' and the
    // teleporter's progress live nowhere else yet.
    State(v, "Record", Data());
}

SaveData& SaveLoad::Data()
{
    if (!g_data.Get())
        g_data = std::make_shared<SaveData>();
    return *g_data.Get();
}

void SaveLoad::ListenToGameplay()
{
    static platform::Connection money = GameplayEvents::MoneyChanged.Subscribe(
        [](const MoneyChange& change)
        {
            if (change.Reason == MoneyChangeReason::Set)
                return;
            Data().PlayerMoney = change.Current;
            MarkChanged();
        });
}

void SaveLoad::MarkChanged()
{
    _changed = true;
}

void SaveLoad::HandOverIfChanged()
{
    if (_changed)
        Save();
}

void SaveLoad::LateUpdate()
{
    HandOverIfChanged();
}

void SaveLoad::Save()
{
    _changed = false;
    if (!Data().OnboardingCompleted)
    {
        // Said once per run: during the tutorial every piece of wood and every banknote asks for a
        // save, and the same warning each time would bury everything else in the log.
        if (!_refusalReported)
            platform::Log::Warning(RefusedMessage);
        _refusalReported = true;
        return;
    }
    SaveLoad* controller = _active;
    if (!controller || !controller->_file)
    {
        // Said once: money collection asks for a save per banknote.
        static platform::ClassValue<bool> reported{false};
        if (!reported)
            platform::Log::Error("Cannot save: no save/load controller with a usable data folder is running");
        reported = true;
        return;
    }
    controller->WriteNow();
    // "Game saved" follows once the writer has the record on disk (see ReportWrites).
    platform::Log::Info(SavingMessage);
}

void SaveLoad::WriteNow()
{
    _file->Write(Data());
}

void SaveLoad::Start()
{
    FindAllBuildingSites();
    FindAllResourceProducers();
    Load();
}

namespace
{
/// The object's sibling index and those of its parents, from the scene's top level down.
std::vector<int> SiblingIndexPath(const platform::Component& c)
{
    std::vector<int> path;
    for (const platform::Transform* t = &c.GetTransform(); t; t = t->Parent())
        path.push_back(t->SiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}
} // namespace

int SaveLoad::CompareSiblingIndices(const platform::Component& first, const platform::Component& second)
{
    // Children of one parent compare by their index among siblings alone. Each zone keeps its own
    // stations and plots, so those of different parents compare by where their parents stand, which
    // is the scene's order from top to bottom: the Forest's before the Beach's, as the record has
    // always held them.
    const std::vector<int> a = SiblingIndexPath(first);
    const std::vector<int> b = SiblingIndexPath(second);
    const auto [endA, endB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (endA != a.end() && endB != b.end())
        return *endA - *endB;
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

void SaveLoad::Load()
{
    const std::vector<std::uint16_t> requiredWood = RequiredWoodOfSites();

    _active = this;
    _file.reset();
    bool found = false;
    const platform::PersistentDataFolder folder = platform::PersistentData::GetFolder();
    SaveData data = MakeDefaultSaveData(ResourceProducers.size(), requiredWood);
    if (!folder.Ok)
    {
        // Progress can still be played, just not kept; say so loudly once.
        platform::Log::Error("Progress will not be saved: " + folder.Message);
    }
    else
    {
        _file = std::make_unique<SaveFile>(folder.Folder);
        SaveReadResult read = _file->Read(ResourceProducers.size(), requiredWood);
        switch (read.Status)
        {
        case SaveReadStatus::Read:
            found = true;
            break;
        case SaveReadStatus::ReadTrimmed:
            platform::Log::Warning(read.Message);
            KeepNewerFileAside();
            found = true;
            break;
        case SaveReadStatus::Damaged:
        {
            platform::Log::Error(read.Message);
            std::filesystem::path keptAs;
            const platform::FileStatus kept = _file->KeepAside(&keptAs);
            if (kept.Ok)
                platform::Log::Error("The damaged save was kept as " + keptAs.string() +
                                     "; starting a new game");
            else
                platform::Log::Error(
                    "The damaged save could not be kept aside and the next save replaces it: " +
                    kept.Message);
            break;
        }
        case SaveReadStatus::NotFound:
            break;
        }
        data = std::move(read.Data);
    }

    g_data = std::make_shared<SaveData>(std::move(data));
    platform::Log::Info(found ? "Game loaded" : "No save file found");
    SaveLoaded.Raise(Data(), found);
}

void SaveLoad::KeepNewerFileAside()
{
    // What this build drops is likely a newer build's progress; the first save would replace it.
    std::filesystem::path keptAs;
    bool alreadyKept = false;
    const platform::FileStatus kept = _file->KeepNewerAside(&keptAs, &alreadyKept);
    if (!kept.Ok)
        platform::Log::Error(
            "The save holds more than this build reads and no copy of it could be kept, so the next "
            "save drops the rest: " +
            kept.Message);
    else if (alreadyKept)
        platform::Log::Warning("The save holds more than this build reads; a copy of it is already kept as " +
                               keptAs.string());
    else
        platform::Log::Warning("The save holds more than this build reads; a copy of it was kept as " +
                               keptAs.string() + " before the next save replaces it");
}

namespace
{
// Entry i of `entries` belongs to `owners[i]`; owners are compared by identity.
template <class Owner, class Entry>
bool TryFindEntry(const std::vector<Owner*>& owners, std::vector<Entry>& entries, const Owner& owner,
                  Entry*& value)
{
    for (std::size_t i = 0; i < owners.size() && i < entries.size(); ++i)
    {
        if (owners[i] == &owner)
        {
            value = &entries[i];
            return true;
        }
    }
    value = nullptr;
    return false;
}
} // namespace

bool SaveLoad::TryFindBuildingSiteStateFromSaveData(const BuildingSite& site, BuildingSiteState*& value) const
{
    return TryFindEntry(BuildingSites, Data().BuildingSiteStates, site, value);
}

bool SaveLoad::TryFindResourceProducerUpgradeStateFromSaveData(const ResourceProducer& producer,
                                                               ResourceProducerUpgradeState*& value) const
{
    return TryFindEntry(ResourceProducers, Data().ResourceProducerUpgradeStates, producer, value);
}

void SaveLoad::Update()
{
    ReportWrites();
}

void SaveLoad::ReportWrites()
{
    if (!_file)
        return;
    for (const auto& report : _file->TakeWriteReports())
    {
        if (!report.Ok)
        {
            ++_failedWrites;
            platform::Log::Error(report.Message);
            continue;
        }
        if (_failedWrites > 0)
            platform::Log::Info("The pending save reached the disk after {} failed write{}", _failedWrites,
                                _failedWrites == 1 ? "" : "s");
        _failedWrites = 0;
        platform::Log::Info(SavedMessage);
    }
}

void SaveLoad::FlushWrites()
{
    HandOverIfChanged();
    if (_file)
        _file->Flush();
    ReportWrites();
}

void SaveLoad::OnDestroy()
{
    // Drop our claim on the record first, then make what is pending durable and say how it went:
    // a last write that fails must not go unnoticed.
    if (_active.Get() == this)
    {
        HandOverIfChanged();
        _active = nullptr;
    }
    if (!_file)
        return;
    _file->Close();
    ReportWrites();
    if (_failedWrites > 0)
        platform::Log::Error(
            "Quitting with the last progress not saved: {} write{} failed since the last save "
            "that reached the disk",
            _failedWrites, _failedWrites == 1 ? "" : "s");
    _file.reset();
}

} // namespace game
