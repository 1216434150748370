// The desktop's HTTP client for the analytics transport: libcurl, one easy handle reused for every
// request so that the connection to the service is kept alive between batches. The browser build
// posts with fetch instead (analytics_web.cpp) and builds none of this.

#include "platform/services/analytics_transport.h"

#include <fmt/format.h>

#if defined(TIDEWOOD_HAVE_CURL)
#include <curl/curl.h>
#include <mutex>
#endif

namespace platform
{
namespace
{
#if defined(TIDEWOOD_HAVE_CURL)
/// The service's answer is only read for the log: a line of it is enough.
constexpr std::size_t MaxAnswerBytes = 300;

class CurlPoster final : public AnalyticsPoster
{
public:
    explicit CurlPoster(std::string endpoint) : _endpoint(std::move(endpoint))
    {
        static std::once_flag global;
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        _headers = curl_slist_append(_headers, "Content-Type: application/x-ndjson");
    }
    ~CurlPoster() override
    {
        if (_curl)
            curl_easy_cleanup(_curl);
        curl_slist_free_all(_headers);
    }

    AnalyticsPostResult Post(std::string_view body, const std::atomic<bool>& cancel) override
    {
        if (!_curl)
            _curl = curl_easy_init();
        if (!_curl)
            return {AnalyticsPostResult::Outcome::Failed, "the HTTP client could not start"};
        _answer.clear();
        _cancel = &cancel;
        curl_easy_setopt(_curl, CURLOPT_URL, _endpoint.c_str());
        curl_easy_setopt(_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(_curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(_curl, CURLOPT_HTTPHEADER, _headers);
        curl_easy_setopt(_curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_setopt(_curl, CURLOPT_TIMEOUT_MS, 15000L);
        // Signals would reach the game's own threads; time-outs work without them.
        curl_easy_setopt(_curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(_curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(_curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(_curl, CURLOPT_WRITEFUNCTION, &CurlPoster::Answer);
        curl_easy_setopt(_curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(_curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(_curl, CURLOPT_XFERINFOFUNCTION, &CurlPoster::Progress);
        curl_easy_setopt(_curl, CURLOPT_XFERINFODATA, this);

        const CURLcode code = curl_easy_perform(_curl);
        if (code != CURLE_OK)
            return {AnalyticsPostResult::Outcome::Failed, curl_easy_strerror(code)};
        long status = 0;
        curl_easy_getinfo(_curl, CURLINFO_RESPONSE_CODE, &status);
        std::string answer = _answer;
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        return {OutcomeOfStatus(status),
                answer.empty() ? fmt::format("HTTP {}", status) : fmt::format("HTTP {}: {}", status, answer)};
    }

private:
    static std::size_t Answer(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto* poster = static_cast<CurlPoster*>(self);
        const std::size_t bytes = size * count;
        const std::size_t room = MaxAnswerBytes - std::min(MaxAnswerBytes, poster->_answer.size());
        poster->_answer.append(data, std::min(room, bytes));
        return bytes;
    }
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CurlPoster*>(self)->_cancel->load() ? 1 : 0;
    }

    std::string _endpoint;
    CURL* _curl = nullptr;
    curl_slist* _headers = nullptr;
    std::string _answer;
    const std::atomic<bool>* _cancel = nullptr;
};
#else
/// Builds without an HTTP client (phones until their platform's client is wired in) keep their
/// events on disk.
class NoClientPoster final : public AnalyticsPoster
{
public:
    AnalyticsPostResult Post(std::string_view, const std::atomic<bool>&) override
    {
        return {AnalyticsPostResult::Outcome::Failed, "this build has no HTTP client"};
    }
};
#endif
} // namespace

std::unique_ptr<AnalyticsPoster> MakeHttpAnalyticsPoster(std::string endpoint)
{
#if defined(TIDEWOOD_HAVE_CURL)
    return std::make_unique<CurlPoster>(std::move(endpoint));
#else
    (void)endpoint;
    return std::make_unique<NoClientPoster>();
#endif
}

} // namespace platform
