#include "platform/services/analytics.h"

#include "platform/core/log.h"
#include "platform/core/threading.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fmt/format.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <utility>

namespace platform
{
namespace
{
std::unique_ptr<AnalyticsSink>& CurrentSink()
{
    static std::unique_ptr<AnalyticsSink> sink;
    return sink;
}

std::string NewRunId()
{
    std::random_device device;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    std::string id;
    for (int i = 0; i < 16; ++i)
        id += fmt::format("{:02x}", byte(device));
    return id;
}

class FileSink final : public AnalyticsSink
{
public:
    explicit FileSink(std::filesystem::path file) : _file(std::move(file)), _run(NewRunId())
    {
        if constexpr (HasThreads)
            _thread = std::thread([this] { Run(); });
    }
    ~FileSink() override
    {
        if (!HasThreads)
        {
            Flush();
            return;
        }
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }

    void DesignEvent(std::string_view id, float value) override
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        nlohmann::json line{{"time", std::chrono::duration<double>(now).count()},
                            {"run", _run},
                            {"id", std::string(id)},
                            {"value", value}};
        {
            std::lock_guard lock(_mutex);
            _pending.push_back(line.dump());
        }
        if (!HasThreads)
            Flush();
        _wake.notify_one();
    }

    void Flush() override
    {
        if (!HasThreads)
        {
            // One thread: the lines go out here, in the file's order (a browser's file is memory).
            WriteBatch(std::exchange(_pending, {}));
            return;
        }
        std::unique_lock lock(_mutex);
        const std::uint64_t target = _queued + _pending.size();
        _wake.notify_one();
        _done.wait(lock, [&] { return _written >= target; });
    }

private:
    void Run()
    {
        std::unique_lock lock(_mutex);
        for (;;)
        {
            _wake.wait(lock, [&] { return _stopping || !_pending.empty(); });
            std::deque<std::string> batch;
            batch.swap(_pending);
            _queued += batch.size();
            const bool stopping = _stopping;
            lock.unlock();
            WriteBatch(batch);
            lock.lock();
            _written += batch.size();
            _done.notify_all();
            if (stopping && _pending.empty())
                return;
        }
    }

    void WriteBatch(const std::deque<std::string>& batch)
    {
        if (batch.empty())
            return;
        std::FILE* f = std::fopen(_file.string().c_str(), "ab");
        if (!f)
        {
            if (!_reported)
                Log::Warning("Analytics: cannot write {}; design events are dropped", _file.string());
            _reported = true;
            return;
        }
        for (const std::string& line : batch)
        {
            std::fputs(line.c_str(), f);
            std::fputc('\n', f);
        }
        std::fclose(f);
    }

    std::filesystem::path _file;
    std::string _run;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::deque<std::string> _pending;
    std::uint64_t _queued = 0;  ///< lines taken by the writer
    std::uint64_t _written = 0; ///< lines the writer finished with
    bool _stopping = false;
    bool _reported = false;
    std::thread _thread;
};

class CaptureSink final : public AnalyticsSink
{
public:
    explicit CaptureSink(std::shared_ptr<std::vector<AnalyticsCapture::Event>> events)
        : _events(std::move(events))
    {
    }
    void DesignEvent(std::string_view id, float value) override
    {
        _events->push_back({std::string(id), value});
    }

private:
    std::shared_ptr<std::vector<AnalyticsCapture::Event>> _events;
};
} // namespace

std::unique_ptr<AnalyticsSink> MakeFileAnalyticsSink(const std::filesystem::path& file)
{
    return std::make_unique<FileSink>(file);
}

void Analytics::Initialize(const std::filesystem::path& dataFolder)
{
    if (!CurrentSink())
        CurrentSink() = MakeFileAnalyticsSink(dataFolder / "analytics.jsonl");
}

bool Analytics::Initialized()
{
    return CurrentSink() != nullptr;
}

void Analytics::NewDesignEvent(std::string_view id, float value)
{
    if (CurrentSink())
        CurrentSink()->DesignEvent(id, value);
}

void Analytics::SetSink(std::unique_ptr<AnalyticsSink> sink)
{
    if (CurrentSink())
        CurrentSink()->Flush();
    CurrentSink() = std::move(sink);
}

void Analytics::Flush()
{
    if (CurrentSink())
        CurrentSink()->Flush();
}

AnalyticsCapture::AnalyticsCapture() : _events(std::make_shared<std::vector<Event>>())
{
    Analytics::SetSink(std::make_unique<CaptureSink>(_events));
}

AnalyticsCapture::~AnalyticsCapture()
{
    Analytics::SetSink(nullptr);
}

} // namespace platform
