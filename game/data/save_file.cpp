/*
 * Joins the save record to the disk: reading blocks and hands back a record shaped for the scene
 * whatever the file holds, while writing serialises on the calling thread and leaves the disk work
 * to the background writer. Both keep-aside calls act on the same path that reading and writing
 * use, so they belong between the read and the first write, which would replace the file they are
 * meant to preserve.
 */
#include "game/data/save_file.h"

#include <fmt/format.h>

namespace game
{

SaveFile::SaveFile(const std::filesystem::path& folder, std::chrono::milliseconds minimumWriteInterval)
    : _path(folder / FileName), _writer(minimumWriteInterval)
{
}

SaveReadResult SaveFile::Read(std::size_t producerCount, std::span<const std::uint16_t> requiredWood)
{
    platform::RemoveStaleTemporaryFiles(_path);

    // Reading past the longest valid file only tells that there are trailing bytes; a larger file is
    // cut there so that a stray huge file cannot stall the start.
    constexpr std::size_t ReadLimit = 64 * 1024;
    platform::ReadFileResult file = platform::ReadWholeFile(_path, ReadLimit);
    switch (file.Outcome)
    {
    case platform::ReadFileOutcome::NotFound:
        return {MakeDefaultSaveData(producerCount, requiredWood), SaveReadStatus::NotFound, {}};
    case platform::ReadFileOutcome::Failed:
        return {MakeDefaultSaveData(producerCount, requiredWood), SaveReadStatus::Damaged,
                fmt::format("Save file is damaged: {}; the default record is used instead", file.Message)};
    case platform::ReadFileOutcome::Read:
        break;
    }

    SaveReadResult result =
        ParseSaveData(file.Bytes, producerCount, requiredWood, fmt::format("Save file '{}'", _path.string()));
    // The longest layout is 22 + 510 + 1020 = 1552 bytes, far below the 65536 read, so a cut here
    // loses trailing bytes only.
    if (file.FileSize > file.Bytes.size() && result.Status != SaveReadStatus::Damaged)
        result.Message += fmt::format(" (the file is {} bytes long; only its first {} were read)",
                                      file.FileSize, file.Bytes.size());
    return result;
}

platform::FileStatus SaveFile::KeepAside(std::filesystem::path* keptAs)
{
    return platform::KeepFileAside(_path, DamagedTag, keptAs);
}

platform::FileStatus SaveFile::KeepNewerAside(std::filesystem::path* keptAs, bool* alreadyKept)
{
    return platform::KeepCopyAside(_path, NewerTag, keptAs, alreadyKept);
}

void SaveFile::Write(const SaveData& data)
{
    _writer.Submit(_path, SerializeSaveData(data));
}

} // namespace game
