/*
 * Runs the queueing analytics sink against an in-memory service. An event goes from DesignEvent
 * into a queue file, then in a batch through PosterTo to FakeService::Post, and leaves the queue
 * once it is stored or refused. Posts run on another thread than the test, so the fake guards its
 * state with a mutex and tests wait for a number of posts before they go on. A test declares its
 * service before the sink, because the poster keeps a reference to it. Most checks follow the
 * closing of the sink, which sends what is left within a time limit.
 */
#include "platform/core/log.h"
#include "platform/services/analytics_transport.h"
#include "support/file_fixtures.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using platform::AnalyticsPoster;
using platform::AnalyticsPostResult;
using tidewood::test::TempFolder;
using Outcome = AnalyticsPostResult::Outcome;

/// A service in memory: keeps one row per event id, as the real table does, and answers as told.
class FakeService
{
public:
    // The fields the tests compare. The event id is the key of the map and so is not repeated
    // here.
    struct Row
    {
        std::string InstallId;
        std::uint64_t Seq = 0;
        std::string Id;
    };

    // Separates what happens to the rows from what the sender hears: Fail and StoreButFail look
    // the same to the sink, and only the stored rows differ.
    enum class Answer
    {
        Store,
        Refuse,
        Fail,         ///< lost on the way: nothing stored
        StoreButFail, ///< stored, and the answer lost
    };

    /// How the next posts end, in order; once used up, every post is stored and acknowledged.
    void Script(std::vector<Answer> outcomes)
    {
        // The position in the script is not rewound, so a script is set before the first post.
        std::lock_guard lock(_mutex);
        _script = std::move(outcomes);
    }
    /// Posts wait until `Release` (a service that takes its time, or a dead network's time-out).
    void Hold()
    {
        std::lock_guard lock(_mutex);
        _held = true;
    }
    void Release()
    {
        {
            std::lock_guard lock(_mutex);
            _held = false;
        }
        _changed.notify_all();
    }

    // Counts the post, waits while held, takes the next scripted answer, then reads the body as
    // one JSON object per line. A cancelled post returns early: it uses up no answer and counts no
    // rows.
    AnalyticsPostResult Post(std::string_view body, const std::atomic<bool>& cancel)
    {
        std::unique_lock lock(_mutex);
        ++_posts;
        // Announced before the hold below, so a test can wait until a post has begun and is
        // hanging.
        _changed.notify_all();
        // The cancel flag is set without notifying this condition, so the wait wakes every 5 ms to
        // look at it. The wait also gives up the mutex, which lets a test read the counters
        // meanwhile.
        while (_held && !cancel)
            _changed.wait_for(lock, std::chrono::milliseconds(5));
        if (cancel)
            return {Outcome::Failed, "cancelled"};
        const Answer answer = _next < _script.size() ? _script[_next++] : Answer::Store;
        const bool stored = answer == Answer::Store || answer == Answer::StoreButFail;
        const Outcome outcome = answer == Answer::Store    ? Outcome::Stored
                                : answer == Answer::Refuse ? Outcome::Refused
                                                           : Outcome::Failed;
        std::istringstream lines{std::string(body)};
        for (std::string line; std::getline(lines, line);)
        {
            const nlohmann::json event = nlohmann::json::parse(line);
            // Counted whether or not the row is stored, so repeated sending shows here even when
            // the rows themselves do not change.
            ++_rowsSent;
            // Keyed by event id: the same event sent again overwrites its row, while one sent
            // under a new id would add another.
            if (stored)
                _rows[event["event_id"].get<std::string>()] = {event["install_id"].get<std::string>(),
                                                               event["seq"].get<std::uint64_t>(),
                                                               event["id"].get<std::string>()};
        }
        return {outcome, outcome == Outcome::Stored ? "HTTP 200" : "HTTP 503"};
    }

    // Returns a copy made under the lock, so a test can walk it while posts are still arriving.
    std::map<std::string, Row> Rows() const
    {
        std::lock_guard lock(_mutex);
        return _rows;
    }
    int RowsSent() const
    {
        std::lock_guard lock(_mutex);
        return _rowsSent;
    }
    int Posts() const
    {
        std::lock_guard lock(_mutex);
        return _posts;
    }
    // Counts posts that have begun, not ones that were answered. It gives up after ten seconds and
    // returns false, so a sink that never posts fails the test instead of hanging it.
    bool WaitForPosts(int count)
    {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _posts >= count; });
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Answer> _script;
    std::size_t _next = 0;
    bool _held = false;
    int _posts = 0;
    int _rowsSent = 0;
    std::map<std::string, Row> _rows;
};

// The sink owns its poster and destroys it, while the rows must be readable afterwards. This thin
// forwarder is handed over and the service stays with the test.
class PosterTo final : public AnalyticsPoster
{
public:
    explicit PosterTo(FakeService& service) : _service(service) {}
    AnalyticsPostResult Post(std::string_view body, const std::atomic<bool>& cancel) override
    {
        return _service.Post(body, cancel);
    }

private:
    FakeService& _service;
};

platform::AnalyticsTransportOptions OptionsFor(const TempFolder& folder)
{
    platform::AnalyticsTransportOptions options;
    options.DataFolder = folder.Path();
    options.Version = "9.9.9";
    options.Platform = "linux";
    options.Linger = std::chrono::milliseconds(0);
    // The option is a duration despite its name, so 5000 milliseconds gives closing up to five
    // seconds.
    options.DrainSeconds = std::chrono::milliseconds(5000);
    return options;
}

std::unique_ptr<platform::AnalyticsSink> SinkFor(const TempFolder& folder, FakeService& service)
{
    return platform::MakeAnalyticsTransportSink(OptionsFor(folder), std::make_unique<PosterTo>(service));
}

/// The events the queue file still holds, by their place in the order.
std::vector<std::uint64_t> QueuedSeqs(const TempFolder& folder)
{
    std::ifstream in(folder / platform::AnalyticsQueueFile);
    std::vector<std::uint64_t> seqs;
    std::string line;
    // The header is not an event and is skipped. If the file is absent, both reads fail and the
    // result is empty.
    std::getline(in, line); // the header
    while (std::getline(in, line))
        seqs.push_back(nlohmann::json::parse(line)["seq"].get<std::uint64_t>());
    return seqs;
}

/// Every place from 0 to count - 1 once, in one install.
void ExpectEveryEventOnce(const std::map<std::string, FakeService::Row>& rows, std::uint64_t count)
{
    std::vector<std::uint64_t> seqs;
    std::set<std::string> installs;
    for (const auto& [eventId, row] : rows)
    {
        seqs.push_back(row.Seq);
        installs.insert(row.InstallId);
    }
    // Rows come ordered by event id, not by place, so they are sorted first. For a count of 3 the
    // result must be 0, 1, 2; an event stored twice under different ids would give 0, 1, 1, 2.
    std::sort(seqs.begin(), seqs.end());
    std::vector<std::uint64_t> expected(count);
    for (std::uint64_t i = 0; i < count; ++i)
        expected[i] = i;
    EXPECT_EQ(seqs, expected);
    EXPECT_EQ(installs.size(), 1u);
}

TEST(AnalyticsTransport, EventsReachTheServiceOnceEachAndLeaveTheQueueFile)
{
    TempFolder folder;
    FakeService service;
    {
        auto sink = SinkFor(folder, service);
        for (int i = 0; i < 450; ++i)
            sink->DesignEvent("purchase:player:carry_limit_upgrade", static_cast<float>(i));
    } // closing drains
    ExpectEveryEventOnce(service.Rows(), 450);
    // The rows prove that nothing was lost; this total proves that nothing was sent twice on the
    // way.
    EXPECT_EQ(service.RowsSent(), 450);
    EXPECT_TRUE(QueuedSeqs(folder).empty());
}

TEST(AnalyticsTransport, WhileTheServiceIsDownEventsWaitOnDiskAndGoOutOnTheNextStart)
{
    TempFolder folder;
    FakeService down;
    // Far more failures than the test expects to use: once a script runs out, the fake would start
    // storing.
    down.Script(std::vector<FakeService::Answer>(100, FakeService::Answer::Fail));
    {
        auto sink = SinkFor(folder, down);
        for (int i = 0; i < 5; ++i)
            sink->DesignEvent("built:housebeach", 1.0f);
        sink->Flush();
        // Makes sure a post was really tried before closing; otherwise the queue could be full
        // simply because nothing had been sent.
        ASSERT_TRUE(down.WaitForPosts(1));
    }
    EXPECT_EQ(QueuedSeqs(folder), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));

    FakeService up;
    {
        auto sink = SinkFor(folder, up);
        sink->DesignEvent("purchase:teleporter", 1.0f);
    }
    EXPECT_TRUE(down.Rows().empty());
    // Five events left on disk and one new one make six. The new event must take place 5, so
    // numbering continues from the earlier start.
    ExpectEveryEventOnce(up.Rows(), 6); // one install id across both starts
    EXPECT_TRUE(QueuedSeqs(folder).empty());
}

TEST(AnalyticsTransport, ABatchStoredButAnsweredTooLateIsSentAgainUnderTheSameIdsAndStoredOnce)
{
    TempFolder folder;
    FakeService service;
    // The first post is lost on the way; the second is stored but its answer is lost.
    service.Script({FakeService::Answer::Fail, FakeService::Answer::StoreButFail});
    {
        auto options = OptionsFor(folder);
        auto sink = platform::MakeAnalyticsTransportSink(options, std::make_unique<PosterTo>(service));
        for (int i = 0; i < 3; ++i)
            sink->DesignEvent("purchase:helper:forest", 1.0f);
        // Gets the three events into the queue, from where each post takes them. Post one stores
        // nothing, post two stores three rows, post three overwrites those rows: nine sent, three
        // kept.
        sink->Flush();
        // Two failures back off 1 s and then 2 s at most before the third post.
        ASSERT_TRUE(service.WaitForPosts(3));
    }
    EXPECT_EQ(service.RowsSent(), 9) << "three posts of the same three events";
    ExpectEveryEventOnce(service.Rows(), 3);
    EXPECT_TRUE(QueuedSeqs(folder).empty());
}

TEST(AnalyticsTransport, ARefusedBatchIsLoggedAndDroppedNotTriedAgain)
{
    platform::LogCapture logs;
    TempFolder folder;
    FakeService service;
    service.Script({FakeService::Answer::Refuse});
    {
        auto sink = SinkFor(folder, service);
        sink->DesignEvent("purchase:hoverboard", 1.0f);
        sink->Flush();
        // The refused post must have begun before the second event is sent, or both could share
        // one batch and be dropped together.
        ASSERT_TRUE(service.WaitForPosts(1));
        sink->DesignEvent("purchase:teleporter", 1.0f);
    }
    // One refused post and one stored post. A retry of the refused batch would make three.
    EXPECT_EQ(service.Posts(), 2);
    ASSERT_EQ(service.Rows().size(), 1u);
    EXPECT_EQ(service.Rows().begin()->second.Id, "purchase:teleporter");
    int errors = 0;
    for (const auto& entry : logs.Entries())
        errors += entry.Type == platform::LogType::Error &&
                  entry.Message.find("refused 1 design events as malformed") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST(AnalyticsTransport, NeitherSendingNorFlushWaitsForAServiceThatTakesItsTime)
{
    TempFolder folder;
    FakeService service;
    service.Hold();
    {
        auto sink = SinkFor(folder, service);
        sink->DesignEvent("built:tableforest", 1.0f);
        // The first post is now hanging with one event in it, so the twenty below cannot join it.
        ASSERT_TRUE(service.WaitForPosts(1));
        // The post hangs; events keep coming, and reach the disk.
        for (int i = 0; i < 20; ++i)
            sink->DesignEvent("built:tablebeach", 1.0f);
        sink->Flush();
        // Twenty waiting events plus the one in the unanswered post: an event stays in the file
        // until its answer has come.
        EXPECT_EQ(QueuedSeqs(folder).size(), 21u);
        EXPECT_EQ(service.Posts(), 1);
        // Released before the block ends, so that closing can deliver the rest and not use up its
        // drain time on a held post.
        service.Release();
    }
    ExpectEveryEventOnce(service.Rows(), 21);
}

TEST(AnalyticsTransport, ClosingDoesNotWaitLongerThanItsDrainForAServiceThatNeverAnswers)
{
    TempFolder folder;
    FakeService service;
    service.Hold();
    auto options = OptionsFor(folder);
    options.DrainSeconds = std::chrono::milliseconds(200);
    auto sink = platform::MakeAnalyticsTransportSink(options, std::make_unique<PosterTo>(service));
    sink->DesignEvent("onboarding_completed", 1.0f);
    ASSERT_TRUE(service.WaitForPosts(1));
    const auto start = std::chrono::steady_clock::now();
    // The service is still held, so the fake post can end only through the cancel flag that
    // closing sets.
    sink.reset();
    // Loose enough for a slow machine, yet below the five seconds of the usual options, so a sink
    // that ignored the 200 ms would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(QueuedSeqs(folder), (std::vector<std::uint64_t>{0})) << "kept for the next start";
}

TEST(AnalyticsTransport, ADamagedQueueFileIsKeptAsideAndANewQueueStarts)
{
    platform::LogCapture logs;
    TempFolder folder;
    std::ofstream(folder / platform::AnalyticsQueueFile) << "not a queue\n";
    FakeService service;
    {
        auto sink = SinkFor(folder, service);
        sink->DesignEvent("purchase:teleporter", 1.0f);
    }
    // The new queue numbers its events from 0 again, and the damaged content does not keep the
    // event from being delivered.
    ExpectEveryEventOnce(service.Rows(), 1);
    bool kept = false;
    for (const std::string& name : tidewood::test::FolderEntries(folder.Path()))
        kept = kept || name.starts_with(std::string(platform::AnalyticsQueueFile) + ".damaged-");
    EXPECT_TRUE(kept);
    bool said = false;
    for (const auto& entry : logs.Entries())
        said = said || entry.Message.find("cannot be used (not an analytics queue file") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(AnalyticsTransport, StatusesMapToStoredRefusedOrTriedAgain)
{
    // Of the 4xx codes here, only 400, 413 and 422 drop the batch. 401, 403, 404 and 429 keep it
    // queued, as do the 5xx codes and 0, which is no HTTP status.
    const std::pair<long, Outcome> cases[] = {
        {200, Outcome::Stored},  {204, Outcome::Stored}, {400, Outcome::Refused}, {413, Outcome::Refused},
        {422, Outcome::Refused}, {401, Outcome::Failed}, {403, Outcome::Failed},  {404, Outcome::Failed},
        {429, Outcome::Failed},  {500, Outcome::Failed}, {503, Outcome::Failed},  {0, Outcome::Failed},
    };
    for (const auto& [status, outcome] : cases)
        EXPECT_EQ(platform::OutcomeOfStatus(status), outcome) << status;
}

} // namespace
