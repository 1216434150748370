/*
 * Tests a writer that saves files on its own thread. Submit hands over the bytes for a path: the
 * first save goes out at once, and later ones wait until the interval since the last write has
 * passed, with newer bytes replacing older ones. Flush and Close write what is held back without
 * waiting. Most tests use an interval of ten minutes to hold bytes back for the whole test, or
 * zero to take the delay out.
 */
#include "platform/services/background_writer.h"
#include "support/file_fixtures.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace platform
{
namespace
{
using namespace std::chrono_literals;
using tidewood::test::FolderEntries;
using tidewood::test::ReadBytes;
using tidewood::test::ReadOnlyFolder;
using tidewood::test::TempFolder;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Waits (up to a generous bound, for slow machines) until `writer` has attempted `count` writes.
bool WaitForWrites(const BackgroundWriter& writer, std::uint64_t count)
{
    // A steady clock is used because a change of the system time must not shorten or stretch the
    // limit. Attempts that fail count as well.
    const auto giveUp = Clock::now() + 30s;
    while (writer.WriteCount() < count)
    {
        if (Clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(BackgroundWriter, TheFirstSaveAfterAQuietPeriodIsWrittenWithoutWaiting)
{
    TempFolder folder;
    // The interval is far longer than the 30 seconds WaitForWrites allows, so a first save that
    // waited for it would fail the test.
    BackgroundWriter writer(10min);
    writer.Submit(folder / "save.vorn", {1});

    ASSERT_TRUE(WaitForWrites(writer, 1));
    EXPECT_EQ(ReadBytes(folder / "save.vorn"), Bytes{1});
}

TEST(BackgroundWriter, ABurstOfSavesBecomesOneWriteOfTheNewestBytes)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    BackgroundWriter writer(10min);
    // Uses up the immediate first write. From here on the interval holds back what is submitted to
    // this path.
    writer.Submit(path, {0});
    writer.Flush();

    for (std::uint8_t i = 1; i <= 100; ++i)
        writer.Submit(path, {i, i});
    writer.Flush();

    // One write for the first save and one for the whole burst. The 99 older versions were
    // replaced in memory and never reached the disk.
    EXPECT_EQ(writer.WriteCount(), 2u);
    EXPECT_EQ(ReadBytes(path), (Bytes{100, 100}));
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"save.vorn"});
}

TEST(BackgroundWriter, WhileSavesKeepComingAPathIsWrittenAtMostOncePerInterval)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    constexpr auto Interval = 250ms;
    BackgroundWriter writer(std::chrono::duration_cast<std::chrono::milliseconds>(Interval));

    const auto firstSubmit = Clock::now();
    writer.Submit(path, {1});
    // The first write has to happen before the second submit. Otherwise the new bytes could
    // replace the old ones, and the count would stay at 1.
    ASSERT_TRUE(WaitForWrites(writer, 1));
    writer.Submit(path, {2});
    ASSERT_TRUE(WaitForWrites(writer, 2));

    // The second write cannot start before the interval since the first write's start has passed.
    EXPECT_GE(Clock::now() - firstSubmit, Interval);
    EXPECT_EQ(ReadBytes(path), Bytes{2});
}

TEST(BackgroundWriter, PendingBytesAreWrittenBeforeTheWriterGoesAway)
{
    TempFolder folder;
    const auto a = folder / "a";
    const auto b = folder / "b";
    {
        BackgroundWriter writer(10min);
        writer.Submit(a, {1});
        writer.Flush();
        // This path was just written, so these bytes are still waiting when the block ends, and
        // only the destructor can write them in time.
        writer.Submit(a, {2});
        writer.Submit(b, {3});
    }
    EXPECT_EQ(ReadBytes(a), Bytes{2});
    EXPECT_EQ(ReadBytes(b), Bytes{3});
}

TEST(BackgroundWriter, AFailedWriteIsReportedAndTheNextSaveTriesAgain)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    // Declared after the folder, so it is destroyed before the folder is. Some accounts can write
    // despite the read-only mark, which is why the test first asks whether it works.
    ReadOnlyFolder readOnly(folder.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "this machine cannot make a folder read-only for the test";
    // Started after the folder turned read-only, so the writer thread cannot override it either.
    BackgroundWriter writer(0ms);

    writer.Submit(path, {1});
    writer.Flush();
    const std::vector<BackgroundWriter::Report> failures = writer.TakeReports();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures[0].Ok);
    EXPECT_EQ(failures[0].Path, path);
    EXPECT_NE(failures[0].Message.find(path.string()), std::string::npos) << failures[0].Message;
    // Taking the reports empties the list, so the later check sees only the second write.
    EXPECT_TRUE(writer.TakeReports().empty()) << "each report is handed out once";
    EXPECT_FALSE(std::filesystem::exists(path));

    readOnly.MakeWritable();
    writer.Submit(path, {2});
    writer.Flush();
    const std::vector<BackgroundWriter::Report> done = writer.TakeReports();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].Ok) << done[0].Message;
    EXPECT_EQ(ReadBytes(path), Bytes{2});
    // The failed attempt counts too: one failure and one success make 2.
    EXPECT_EQ(writer.WriteCount(), 2u);
}

TEST(BackgroundWriter, FailedBytesAreKeptForTheCloseWhichTriesThemOnceMore)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    ReadOnlyFolder readOnly(folder.Path());
    if (!readOnly.Works())
        GTEST_SKIP() << "this machine cannot make a folder read-only for the test";
    BackgroundWriter writer(0ms);

    writer.Submit(path, {1});
    writer.Flush();
    // Takes the report of the failure, so that the later checks see only what follows.
    ASSERT_EQ(writer.TakeReports().size(), 1u);
    readOnly.MakeWritable();
    writer.Flush(); // no retry loop: a full disk would only be hammered
    EXPECT_TRUE(writer.TakeReports().empty());
    EXPECT_FALSE(std::filesystem::exists(path));

    writer.Close(); // as the game quits: the failed bytes are tried once more, and the outcome told
    const std::vector<BackgroundWriter::Report> reports = writer.TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].Ok) << reports[0].Message;
    EXPECT_EQ(ReadBytes(path), Bytes{1});

    writer.Submit(path, {3}); // closed: dropped, never half-written
    writer.Flush();
    EXPECT_EQ(ReadBytes(path), Bytes{1});
    // The failed attempt and the one in Close. The flush in between and the save after closing
    // added none.
    EXPECT_EQ(writer.WriteCount(), 2u);
}

TEST(BackgroundWriter, SubmittingFromManyThreadsLeavesTheLastBytesOfOneOfThem)
{
    TempFolder folder;
    const auto path = folder / "save.vorn";
    BackgroundWriter writer(0ms);
    std::vector<std::thread> threads;
    for (std::uint8_t t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (std::uint8_t i = 0; i < 200; ++i)
                    writer.Submit(path, {t, i});
            });
    for (std::thread& thread : threads)
        thread.join();
    writer.Flush();

    const Bytes last = ReadBytes(path);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_LT(last[0], 4);
    // Saves from one thread keep their order, so whichever thread submitted last, its final pair
    // ends in 199. Joining before the flush makes sure that no submit comes later.
    EXPECT_EQ(last[1], 199);
    for (const BackgroundWriter::Report& report : writer.TakeReports())
        EXPECT_TRUE(report.Ok) << report.Message;
}

TEST(BackgroundWriter, FlushAllWritesWhatEveryOpenWriterHoldsBackFromAnyThread)
{
    TempFolder folder;
    BackgroundWriter save(10min);
    BackgroundWriter other(10min);
    BackgroundWriter closed(10min);
    // A closed writer holds nothing, so it must not add to the count of 2 below.
    closed.Close();
    for (BackgroundWriter* writer : {&save, &other})
    {
        writer->Submit(folder / (writer == &save ? "save" : "other"), {1});
        // Spends the immediate first write of each path, so that the next submit is held back.
        writer->Flush();
    }
    // Held back: each path was written under ten minutes ago.
    save.Submit(folder / "save", {2});
    other.Submit(folder / "other", {3});

    std::size_t busy = 0;
    // The join ends the thread before busy is read, so the two accesses cannot overlap.
    std::thread([&] { busy = BackgroundWriter::FlushAll(); }).join();
    // The result counts the writers that had bytes waiting, which is why a second call returns 0.
    EXPECT_EQ(busy, 2u);
    EXPECT_EQ(ReadBytes(folder / "save"), Bytes{2});
    EXPECT_EQ(ReadBytes(folder / "other"), Bytes{3});
    EXPECT_EQ(BackgroundWriter::FlushAll(), 0u) << "nothing is left waiting";
}

} // namespace
} // namespace platform
