/*
 * Takes an event queue through the life of a batch: Add puts events in, NextBatch hands out the
 * oldest as lines of JSON, and Acknowledge, Refuse or Fail settles them. One batch can be out at a
 * time, so a test settles it before it expects another. The time is passed in as a number, which
 * lets the back-off be tested without waiting. The last tests write the queue to text and read it
 * back.
 */
#include "platform/services/analytics_queue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace
{
using platform::AnalyticsOrigin;
using platform::AnalyticsQueue;

// Fixed values, so the fields sent with an event can be compared exactly.
AnalyticsOrigin TestOrigin()
{
    AnalyticsOrigin origin;
    origin.InstallId = "0123456789abcdef0123456789abcdef";
    origin.InstalledAt = 1'700'000'000.0;
    origin.Version = "1.2.3";
    origin.Platform = "linux";
    return origin;
}

// Splits a batch body at its newlines and parses each line as a JSON document of its own. A
// malformed line throws and so fails the test; an empty body gives no lines.
std::vector<nlohmann::json> LinesOf(const std::string& body)
{
    std::vector<nlohmann::json> lines;
    std::size_t start = 0;
    while (start < body.size())
    {
        const std::size_t end = body.find('\n', start);
        lines.push_back(nlohmann::json::parse(body.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// Keeps the order of the body, so one comparison checks both which events were sent and in what
// order.
std::vector<std::uint64_t> SeqsOf(const std::string& body)
{
    std::vector<std::uint64_t> seqs;
    for (const nlohmann::json& line : LinesOf(body))
        seqs.push_back(line["seq"].get<std::uint64_t>());
    return seqs;
}

TEST(AnalyticsQueue, EachEventCarriesItsPlaceARandomIdAndTheOriginAndNothingElse)
{
    // Room for 10 events, with at most 5 in a batch.
    AnalyticsQueue queue(TestOrigin(), 10, 5);
    queue.Add("purchase:chef:speed_upgrade", 2.0f, 1'700'000'100.5);
    queue.Add("onboarding_completed", 1.0f, 1'700'000'101.0);
    const std::optional<AnalyticsQueue::Batch> batch = queue.NextBatch(0.0);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->Count, 2u);
    const std::vector<nlohmann::json> lines = LinesOf(batch->Body);
    ASSERT_EQ(lines.size(), 2u);

    std::set<std::string> fields;
    for (const auto& [key, value] : lines[0].items())
        fields.insert(key);
    // Compared as a whole set, so an extra field fails the test just as a missing one does.
    EXPECT_EQ(fields, (std::set<std::string>{"event_id", "install_id", "installed", "seq", "time", "id",
                                             "value", "version", "platform", "dropped"}));
    EXPECT_EQ(lines[0]["id"], "purchase:chef:speed_upgrade");
    EXPECT_EQ(lines[0]["value"], 2.0);
    EXPECT_EQ(lines[0]["time"], 1'700'000'100.5);
    EXPECT_EQ(lines[0]["install_id"], "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(lines[0]["installed"], 1'700'000'000.0);
    EXPECT_EQ(lines[0]["version"], "1.2.3");
    EXPECT_EQ(lines[0]["platform"], "linux");
    EXPECT_EQ(lines[0]["dropped"], 0);
    // Places count from 0 in the order of the Add calls.
    EXPECT_EQ(lines[0]["seq"], 0);
    EXPECT_EQ(lines[1]["seq"], 1);
    // The ids are random, so only their length and their difference can be checked.
    EXPECT_EQ(lines[0]["event_id"].get<std::string>().size(), 32u);
    EXPECT_NE(lines[0]["event_id"], lines[1]["event_id"]);
}

TEST(AnalyticsQueue, BatchesTakeTheOldestOneAtATimeAndAnAcknowledgementRemovesThem)
{
    // Seven events in batches of three go out as 0 to 2, then 3 to 5, then 6 alone.
    AnalyticsQueue queue(TestOrigin(), 100, 3);
    for (int i = 0; i < 7; ++i)
        queue.Add("built:houseforest", 1.0f, 1.0 * i);

    std::optional<AnalyticsQueue::Batch> batch = queue.NextBatch(0.0);
    ASSERT_TRUE(batch);
    EXPECT_EQ(SeqsOf(batch->Body), (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_FALSE(queue.NextBatch(0.0)) << "one batch in flight at a time";
    queue.Acknowledge();
    EXPECT_EQ(queue.Size(), 4u);

    batch = queue.NextBatch(0.0);
    ASSERT_TRUE(batch);
    EXPECT_EQ(SeqsOf(batch->Body), (std::vector<std::uint64_t>{3, 4, 5}));
    queue.Acknowledge();
    // The bound is exclusive: 6 holds event 6 back and 7 lets it go. An empty answer must not
    // count as a batch in flight, or the next call would give nothing either.
    batch = queue.NextBatch(0.0, /*belowSeq=*/6);
    EXPECT_FALSE(batch) << "the event not yet on disk waits";
    batch = queue.NextBatch(0.0, 7);
    ASSERT_TRUE(batch);
    EXPECT_EQ(SeqsOf(batch->Body), (std::vector<std::uint64_t>{6}));
    queue.Acknowledge();
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_FALSE(queue.NextBatch(0.0));
}

TEST(AnalyticsQueue, AFailedBatchStaysAndTheWaitDoublesUpToItsCapAndASuccessResetsIt)
{
    AnalyticsQueue queue(TestOrigin(), 100, 10);
    queue.Add("purchase:teleporter", 1.0f, 1.0);
    double now = 100.0;
    double expected = AnalyticsQueue::FirstRetryDelay;
    std::string firstBody;
    // Each round moves `now` to RetryAt, the first moment the batch is due again. `expected` is
    // the longest wait allowed: doubled every round, then held at the cap. The check after the
    // loop makes sure that 14 rounds were enough to get there.
    for (int attempt = 0; attempt < 14; ++attempt)
    {
        SCOPED_TRACE(attempt);
        std::optional<AnalyticsQueue::Batch> batch = queue.NextBatch(now);
        ASSERT_TRUE(batch);
        if (attempt == 0)
            firstBody = batch->Body;
        EXPECT_EQ(batch->Body, firstBody) << "a retry sends the same events under the same ids";
        queue.Fail(now);
        const double wait = queue.RetryAt() - now;
        // A wait may be up to a quarter shorter than the full delay: for 8 seconds, anything from
        // 6 to 8 passes. The 1e-9 absorbs rounding in the subtraction.
        EXPECT_GE(wait, 0.75 * expected - 1e-9);
        EXPECT_LE(wait, expected + 1e-9);
        EXPECT_FALSE(queue.NextBatch(now + 0.5 * wait)) << "not before the back-off is over";
        now = queue.RetryAt();
        expected = std::min(expected * 2.0, AnalyticsQueue::MaxRetryDelay);
    }
    EXPECT_EQ(expected, AnalyticsQueue::MaxRetryDelay);
    ASSERT_TRUE(queue.NextBatch(now));
    queue.Acknowledge();
    // Zero means that no wait is left from the failures before.
    EXPECT_EQ(queue.RetryAt(), 0.0);
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(AnalyticsQueue, ARefusedBatchLeavesTheQueueAndTheNextBatchGoesAtOnce)
{
    AnalyticsQueue queue(TestOrigin(), 100, 2);
    for (int i = 0; i < 3; ++i)
        queue.Add("purchase:hoverboard", 1.0f, 1.0 * i);
    ASSERT_TRUE(queue.NextBatch(5.0));
    // Unlike Fail, this removes the batch for good and sets no wait, so the call below succeeds at
    // the same time, 5.0. Events 0 and 1 are gone and 2 is next.
    queue.Refuse();
    EXPECT_EQ(queue.Size(), 1u);
    const std::optional<AnalyticsQueue::Batch> next = queue.NextBatch(5.0);
    ASSERT_TRUE(next);
    EXPECT_EQ(SeqsOf(next->Body), (std::vector<std::uint64_t>{2}));
}

TEST(AnalyticsQueue, PastItsCapacityTheOldestGoAndTheNextKeptEventCountsThem)
{
    AnalyticsQueue queue(TestOrigin(), 5, 2);
    for (int i = 0; i < 5; ++i)
        queue.Add("built:tableforest", 1.0f, 1.0 * i);
    ASSERT_TRUE(queue.NextBatch(0.0)); // 0 and 1 are in flight, and may be stored already
    for (int i = 5; i < 8; ++i)
        queue.Add("built:tableforest", 1.0f, 1.0 * i); // drops 2, 3 and 4
    // 0, 1, 5, 6 and 7 are left: the two in flight are passed over although they are the oldest.
    EXPECT_EQ(queue.Size(), 5u);
    EXPECT_EQ(queue.DroppedTotal(), 3u);
    queue.Acknowledge();

    const std::optional<AnalyticsQueue::Batch> batch = queue.NextBatch(0.0);
    ASSERT_TRUE(batch);
    const std::vector<nlohmann::json> lines = LinesOf(batch->Body);
    ASSERT_EQ(lines.size(), 2u);
    // With 0 and 1 acknowledged, 5 and 6 come next. The gap of three is charged to event 5 alone,
    // so adding up the field over all events counts each loss once.
    EXPECT_EQ(lines[0]["seq"], 5);
    EXPECT_EQ(lines[0]["dropped"], 3) << "the gap before it, sent with it";
    EXPECT_EQ(lines[1]["dropped"], 0);
}

TEST(AnalyticsQueue, TheQueueFileKeepsEveryEventAndThePlaceOfTheNext)
{
    AnalyticsQueue queue(TestOrigin(), 100, 10);
    for (int i = 0; i < 4; ++i)
        queue.Add("purchase:helper:beach", 1.0f, 1.0 * i);
    ASSERT_TRUE(queue.NextBatch(0.0));
    queue.Acknowledge(); // all four sent: the file must still remember where the order stands
    queue.Add("purchase:helper:forest", 1.0f, 9.0);
    const std::string file = queue.Serialize();

    AnalyticsQueue restored(TestOrigin(), 100, 10);
    std::string problem;
    ASSERT_TRUE(restored.Restore(file, problem)) << problem;
    EXPECT_EQ(restored.Size(), 1u);
    // The four sent events took places 0 to 3 and the one left has 4, so the next gets 5. Counting
    // from the events still in the file would lose the places already used.
    EXPECT_EQ(restored.NextSeq(), 5u);
    // Writing the same text again shows that the restore kept all that the file holds.
    EXPECT_EQ(restored.Serialize(), file);
    restored.Add("purchase:teleporter", 1.0f, 10.0);
    const std::optional<AnalyticsQueue::Batch> batch = restored.NextBatch(0.0);
    ASSERT_TRUE(batch);
    EXPECT_EQ(SeqsOf(batch->Body), (std::vector<std::uint64_t>{4, 5}));
}

TEST(AnalyticsQueue, BytesThatAreNotAQueueFileAreRefusedAndLeaveTheQueueAlone)
{
    // A valid first line, so the cases that put an event line after it fail on the event and not
    // on the header.
    const std::string header = R"({"format":"tidewood-analytics-queue","next_seq":3,"version":1})";
    const struct
    {
        const char* What;
        std::string Bytes;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "garbage\n"},
        {"another format", R"({"format":"other","next_seq":3,"version":1})"},
        {"a later version", R"({"format":"tidewood-analytics-queue","next_seq":3,"version":2})"},
        {"a negative place", R"({"format":"tidewood-analytics-queue","next_seq":-1,"version":1})"},
        {"an event without an id", header + "\n" + R"({"seq":1,"dropped":0})"},
        {"an event with a text place", header + "\n" + R"({"event_id":"x","seq":"1","dropped":0})"},
        {"a cut line", header + "\n" + R"({"event_id":"x","seq":1,"dro)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.What);
        AnalyticsQueue queue(TestOrigin(), 100, 10);
        // With one event already in place, a Restore that emptied or half filled the queue before
        // it met the bad bytes would change the text compared below.
        queue.Add("purchase:teleporter", 1.0f, 1.0);
        const std::string before = queue.Serialize();
        std::string problem;
        EXPECT_FALSE(queue.Restore(c.Bytes, problem));
        EXPECT_FALSE(problem.empty());
        EXPECT_EQ(queue.Serialize(), before);
    }
}

} // namespace
