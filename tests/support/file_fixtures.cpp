/*
 * Provides temporary folders, plain byte files and a folder that refuses writes, for tests on
 * Linux. ReadOnlyFolder clears the permission bits, drops the calling thread's override if it runs
 * as root, and then probes whether writing really fails.
 */
#include "support/file_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace tidewood::test
{
namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "tidewood-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("could not create a temporary folder");
    _path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // Emptying a folder needs write permission on it, so this comes before the removal. The error
    // code keeps the destructor from throwing.
    fs::permissions(_path, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(_path, error);
}

std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened yields an empty list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace
{
// Capabilities are per thread on Linux; these calls change only the calling thread's set, which the
// threads it starts later inherit.
bool SetFileOverride(bool enabled)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface uses two 32-bit words; both capabilities handled here lie in the
    // first.
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    // Only the effective set changes, so a dropped capability stays permitted and can be raised
    // again.
    if (enabled)
        data[0].effective |= data[0].permitted & mask;
    else
        data[0].effective &= ~mask;
    return ::syscall(SYS_capset, &header, data) == 0;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : _folder(std::move(folder))
{
    ::chmod(_folder.c_str(), 0555);
    if (::geteuid() == 0)
        _droppedOverride = SetFileOverride(false);
    const fs::path probe = _folder / "probe";
    // O_EXCL keeps the probe from opening, and later deleting, a file that was already there.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    _works = fd < 0;
    if (fd >= 0)
    {
        ::close(fd);
        ::unlink(probe.c_str());
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    MakeWritable();
    if (_droppedOverride)
        SetFileOverride(true);
}

void ReadOnlyFolder::MakeWritable()
{
    ::chmod(_folder.c_str(), 0755);
}

} // namespace tidewood::test
