/*
 * Exercises the durable file functions on real folders: replacing a file whole, reading it up to a
 * byte limit, moving or copying it aside, and clearing leftover temporary files. Every case starts
 * from its own TempFolder and judges the result by the returned status, the bytes on disk and,
 * where stray files matter, the folder's full listing. Failures are provoked for real by guard
 * objects such as FileSizeLimit, which change the process or folder only while they live. The
 * temporary names, built from the file name, the process id and a running number, are part of what
 * the tests depend on.
 */
#include "platform/services/durable_file.h"
#include "support/file_fixtures.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
using tidewood::test::FolderEntries;
using tidewood::test::ReadBytes;
using tidewood::test::ReadOnlyFolder;
using tidewood::test::TempFolder;
using tidewood::test::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// Stands in for a full disk: writes past `bytes` fail with EFBIG instead of killing the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Comes before the limit is lowered, because from then on an oversized write raises
        // SIGXFSZ, whose default action ends the process.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &_old);
        rlimit limited = _old;
        // Only the soft limit drops. The hard limit stays as it was, so the destructor can raise
        // the soft one again without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undoes the constructor in reverse: the limit goes back first, so the signal is still ignored
    // for as long as the small limit holds.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

TEST(DurableFile, AWriteReplacesTheFileAndLeavesNothingElseInTheFolder)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    ASSERT_TRUE(WriteFileDurably(path, Bytes{1, 2, 3}));
    ASSERT_TRUE(WriteFileDurably(path, Bytes{4, 5}));

    EXPECT_EQ(ReadBytes(path), (Bytes{4, 5}));
    // The whole listing is compared, so a temporary file left by either write would fail here even
    // though the content is right.
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"save.vorn"});
}

TEST(DurableFile, AFailedWriteReportsWhyKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const Bytes old = {9, 9, 9};
    // At 4096 bytes this is well over the 100-byte limit of the full disk case, while the three
    // old bytes are written before any limit applies.
    const Bytes large(4096, 7);
    const struct
    {
        const char* Name;
        // Sets up the fault and returns a guard that undoes it when released. A shared_ptr<void>
        // remembers how to destroy what it was made from, so two unrelated guard types fit one
        // table. An empty pointer means the fault could not be set up.
        std::function<std::shared_ptr<void>(const std::filesystem::path&)> Break;
        const char* Reason;
    } cases[] = {
        {"read-only folder",
         [](const std::filesystem::path& f)
         {
             auto readOnly = std::make_shared<ReadOnlyFolder>(f);
             if (!readOnly->Works())
                 return std::shared_ptr<void>();
             return std::shared_ptr<void>(readOnly);
         },
         "Permission denied"},
        {"full disk", [](const std::filesystem::path&) { return std::make_shared<FileSizeLimit>(100); },
         "too large"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const auto path = folder / "save.vorn";
        ASSERT_TRUE(WriteFileDurably(path, old));

        // Declared outside the block so that it outlives the guard. The checks below then run with
        // the fault already lifted.
        FileStatus status;
        {
            std::shared_ptr<void> broken = c.Break(folder.Path());
            if (!broken)
            {
                // Fails the test but moves on to the next case, where an ASSERT would end the loop
                // and skip the full disk.
                ADD_FAILURE() << "this machine cannot make a folder read-only for the test";
                continue;
            }
            status = WriteFileDurably(path, large);
        }

        EXPECT_FALSE(status.Ok);
        EXPECT_NE(status.Message.find(path.string()), std::string::npos) << status.Message;
        // The reason is matched as a fragment of the system's error text, for example "too large"
        // for EFBIG, so the rest of the wording is free.
        EXPECT_NE(status.Message.find(c.Reason), std::string::npos) << status.Message;
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"save.vorn"});

        EXPECT_TRUE(WriteFileDurably(path, large)) << "works again once the cause is gone";
        EXPECT_EQ(ReadBytes(path), large);
    }
}

TEST(DurableFile, ReadingTellsAMissingFileFromOneThatCannotBeRead)
{
    TempFolder folder;
    WriteBytes(folder / "data", {1, 2, 3, 4, 5});
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);

    const ReadFileResult whole = ReadWholeFile(folder / "data", 100);
    EXPECT_EQ(whole.Outcome, ReadFileOutcome::Read);
    EXPECT_EQ(whole.Bytes, (Bytes{1, 2, 3, 4, 5}));

    // The limit cuts the bytes to the first two, yet FileSize still gives all five. A caller can
    // tell a shortened read by comparing the two.
    const ReadFileResult start = ReadWholeFile(folder / "data", 2);
    EXPECT_EQ(start.Bytes, (Bytes{1, 2}));
    EXPECT_EQ(start.FileSize, 5u);

    EXPECT_EQ(ReadWholeFile(folder / "missing", 100).Outcome, ReadFileOutcome::NotFound);

    // A pipe would block a plain read forever.
    const ReadFileResult pipe = ReadWholeFile(folder / "pipe", 100);
    EXPECT_EQ(pipe.Outcome, ReadFileOutcome::Failed);
    EXPECT_NE(pipe.Message.find("not a regular file"), std::string::npos) << pipe.Message;
}

TEST(DurableFile, KeepingFilesAsideNeverReplacesAnEarlierKeptFile)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    std::vector<std::filesystem::path> kept;
    // The file has to be written anew each round because keeping it aside moves it away. The byte
    // 0, 1 or 2 marks which round a kept file came from.
    for (std::uint8_t i = 0; i < 3; ++i)
    {
        WriteBytes(path, {i});
        std::filesystem::path keptAs;
        ASSERT_TRUE(KeepFileAside(path, "damaged", &keptAs));
        EXPECT_TRUE(keptAs.filename().string().starts_with("save.vorn.damaged-")) << keptAs;
        kept.push_back(keptAs);
    }

    EXPECT_FALSE(std::filesystem::exists(path));
    // Had a later round reused a name, an earlier entry would now hold the later round's byte.
    for (std::uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(ReadBytes(kept[i]), Bytes{i}) << kept[i];
    EXPECT_EQ(FolderEntries(folder.Path()).size(), 3u);

    // The loop's last move left nothing at this path, so this call has no file to keep. It also
    // shows that the result path may be omitted.
    const FileStatus missing = KeepFileAside(path, "damaged");
    EXPECT_FALSE(missing.Ok);
    EXPECT_NE(missing.Message.find(path.string()), std::string::npos) << missing.Message;
}

TEST(DurableFile, EveryLeftoverTemporaryFileIsClearedWhateverProcessIdItCarries)
{
    // A container gives the game the same process id at every start, so a killed run's leftover
    // can carry this very process's id.
    TempFolder folder;
    const auto path = folder / "save.vorn";
    const std::string own = "save.vorn.tmp-" + std::to_string(::getpid()) + "-1";
    WriteBytes(folder / "elsewhere", {5});
    for (const char* name : {"save.vorn", "save.vorn.tmp-1-1", "save.vorn.tmp-77-3", "save.vorn.damaged-1",
                             "other.vorn.tmp-1-1"})
        WriteBytes(folder / name, {0});
    WriteBytes(folder / own, {0});
    std::filesystem::create_symlink(folder / "elsewhere", folder / "save.vorn.tmp-5-5");

    // The four are the names ending in -1-1 and -77-3, the one with this process's id, and the
    // link. The temporary file of other.vorn and the damaged copy do not match this path's pattern
    // and stay.
    EXPECT_EQ(RemoveStaleTemporaryFiles(path), 4);
    EXPECT_EQ(FolderEntries(folder.Path()), (std::vector<std::string>{"elsewhere", "other.vorn.tmp-1-1",
                                                                      "save.vorn", "save.vorn.damaged-1"}));
    EXPECT_EQ(ReadBytes(folder / "elsewhere"), Bytes{5}) << "a link goes, never what it points to";
}

TEST(DurableFile, AWriteStepsOverTemporaryNamesThatAreTakenAndNeverWritesThroughALink)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    WriteBytes(folder / "elsewhere", {5});
    // The next names this process would pick, taken by plain files and links as a run with the same
    // id would leave them. A write into a missing folder tells the number it used last.
    const FileStatus probe = WriteFileDurably(folder / "missing" / "save.vorn", Bytes{1});
    const std::string prefix = "save.vorn.tmp-" + std::to_string(::getpid()) + "-";
    const std::size_t at = probe.Message.find(prefix);
    // Must stop the test here, since the parsing below would otherwise start from a meaningless
    // position.
    ASSERT_NE(at, std::string::npos) << probe.Message;
    // stoi reads the digits after the prefix and stops at the first other character, so text
    // following the name in the message does no harm.
    const int used = std::stoi(probe.Message.substr(at + prefix.size()));
    std::vector<std::string> taken;
    // Blocks six numbers in a row. If the probe used 3, then 4 to 9 are taken and the write must
    // get past all of them.
    for (int n = used + 1; n <= used + 6; ++n)
        taken.push_back(prefix + std::to_string(n));
    for (std::size_t i = 0; i < taken.size(); ++i)
    {
        if (i % 2 == 0)
            std::filesystem::create_symlink(folder / "elsewhere", folder / taken[i]);
        else
            WriteBytes(folder / taken[i], {0});
    }

    EXPECT_TRUE(WriteFileDurably(path, Bytes{2, 2}));
    EXPECT_EQ(ReadBytes(path), (Bytes{2, 2}));
    // Opening one of the links for writing would have put {2, 2} here instead.
    EXPECT_EQ(ReadBytes(folder / "elsewhere"), Bytes{5});
}

TEST(DurableFile, ASymbolicLinkAtTheFileIsNotReadThrough)
{
    TempFolder folder;
    WriteBytes(folder / "elsewhere", {5});
    std::filesystem::create_symlink(folder / "elsewhere", folder / "save.vorn");

    // The target exists and is well under the limit, so the link itself is the only thing that can
    // make this read fail.
    const ReadFileResult read = ReadWholeFile(folder / "save.vorn", 100);
    EXPECT_EQ(read.Outcome, ReadFileOutcome::Failed);
    EXPECT_NE(read.Message.find("symbolic link"), std::string::npos) << read.Message;

    // A durable write replaces the link itself with a file; the target keeps its bytes.
    ASSERT_TRUE(WriteFileDurably(folder / "save.vorn", Bytes{1}));
    // is_symlink looks at the directory entry without following it, so it tells a real file from a
    // link that leads to the right bytes.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "save.vorn"));
    EXPECT_EQ(ReadBytes(folder / "save.vorn"), Bytes{1});
    EXPECT_EQ(ReadBytes(folder / "elsewhere"), Bytes{5});
}

TEST(DurableFile, ACopyKeptAsideOutlivesTheReplacementAndIsKeptOncePerContent)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    WriteBytes(path, {1, 2, 3});

    std::filesystem::path first;
    // Starts as true so that the check below proves the call wrote to it.
    bool already = true;
    ASSERT_TRUE(KeepCopyAside(path, "newer", &first, &already));
    EXPECT_FALSE(already);
    EXPECT_TRUE(first.filename().string().starts_with("save.vorn.newer-")) << first;

    std::filesystem::path second;
    ASSERT_TRUE(KeepCopyAside(path, "newer", &second, &already));
    EXPECT_TRUE(already) << "the same bytes are kept once";
    // The path is filled in even when no new copy is made, and names the copy that already holds
    // these bytes.
    EXPECT_EQ(second, first);

    ASSERT_TRUE(WriteFileDurably(path, Bytes{9}));
    EXPECT_EQ(ReadBytes(first), (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadBytes(path), Bytes{9});

    // Different bytes get their own copy beside the first.
    std::filesystem::path third;
    ASSERT_TRUE(KeepCopyAside(path, "newer", &third, &already));
    EXPECT_FALSE(already);
    EXPECT_NE(third, first);
    EXPECT_EQ(ReadBytes(third), Bytes{9});
    // The file itself and two copies: the repeated call in the middle added nothing.
    EXPECT_EQ(FolderEntries(folder.Path()).size(), 3u);

    EXPECT_FALSE(KeepCopyAside(folder / "missing", "newer").Ok);
}

} // namespace
} // namespace platform
