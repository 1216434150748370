#include "game/services/save_load.h"

#include "game/data/save_file.h"
#include "game/production/building_site.h"
#include "game/production/resource_producer.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/persistent_data.h"

#include <algorithm>
#include <fmt/format.h>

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

void SaveLoad::Save()
{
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
    Saving.Raise();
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
std::string ParentName(const platform::Component& c)
{
    const platform::Transform* parent = c.GetTransform().Parent();
    return parent ? parent->GetGameObject().Path() : std::string("the scene's top level");
}

/// The first of the scene's `T`s, inactive ones included, whose parent is not the first one's.
template <class T>
platform::ContentProblem SharedParentProblem(const platform::Scene& scene, const char* field,
                                             const char* what)
{
    const std::vector<T*> all = scene.FindObjectsOfType<T>(true);
    for (const T* other : all)
        if (other->GetTransform().Parent() != all.front()->GetTransform().Parent())
            return {field,
                    fmt::format("{} are matched to the save record by their index among siblings, so they "
                                "must share one parent: {} is under {}, but {} is under {}",
                                what, all.front()->GetGameObject().Path(), ParentName(*all.front()),
                                other->GetGameObject().Path(), ParentName(*other))};
    return {};
}
} // namespace

platform::ContentProblem SaveLoad::CheckContent() const
{
    if (platform::ContentProblem sites =
            SharedParentProblem<BuildingSite>(GetScene(), "BuildingSites", "Building sites"))
        return sites;
    return SharedParentProblem<ResourceProducer>(GetScene(), "ResourceProducers", "Stations");
}

int SaveLoad::CompareSiblingIndices(const platform::Component& first, const platform::Component& second)
{
    return first.GetTransform().SiblingIndex() - second.GetTransform().SiblingIndex();
}

void SaveLoad::FindAllBuildingSites()
{
    BuildingSites = GetScene().FindObjectsOfType<BuildingSite>(true);
    // Stable: sites that share an index (only under different parents, which content cannot do) keep
    // the scene's order rather than whatever the sort makes of them.
    std::stable_sort(BuildingSites.begin(), BuildingSites.end(),
                     [](const BuildingSite* a, const BuildingSite* b)
                     { return CompareSiblingIndices(*a, *b) < 0; });
}

void SaveLoad::FindAllResourceProducers()
{
    ResourceProducers = GetScene().FindObjectsOfType<ResourceProducer>(true);
    std::stable_sort(ResourceProducers.begin(), ResourceProducers.end(),
                     [](const ResourceProducer* a, const ResourceProducer* b)
                     { return CompareSiblingIndices(*a, *b) < 0; });
}

void SaveLoad::Load()
{
    std::vector<std::uint16_t> requiredWood;
    requiredWood.reserve(BuildingSites.size());
    for (const BuildingSite* site : BuildingSites)
        requiredWood.push_back(site->RequiredWood);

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
    if (_file)
        _file->Flush();
    ReportWrites();
}

void SaveLoad::OnDestroy()
{
    // Drop our claim on the record first, then make what is pending durable and say how it went:
    // a last write that fails must not go unnoticed.
    if (_active.Get() == this)
        _active = nullptr;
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
