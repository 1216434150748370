#pragma once
// Throw-away folders and small file helpers for tests that touch the disk.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tidewood::test
{

/// A fresh empty folder under the system's temporary folder, removed with everything in it when the
/// object dies.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

/// Names of the entries of `folder`, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);
/// The whole file, or an empty vector when it cannot be read.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
/// Writes `bytes` plainly (no fsync); for preparing inputs.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

/// Makes `folder` refuse new files for the calling thread and for threads it starts while this
/// object lives. For a root process, permission bits alone do not stop writes, so the thread also
/// drops its power to override them (restored on destruction). `Works()` says whether a probe write
/// was refused; a test should skip when it was not.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Works() const { return _works; }
    /// Gives the folder its write permission back (the dropped override stays dropped).
    void MakeWritable();

private:
    std::filesystem::path _folder;
    bool _droppedOverride = false;
    bool _works = false;
};

} // namespace tidewood::test
