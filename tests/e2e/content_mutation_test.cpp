// Whatever a designer's slip does to a content file, the real executable either plays or stops with
// status 2 and a message; it never crashes, aborts or hangs. Thousands of damaged copies of the
// shipped scene, prefabs and data files (fields deleted, values of the wrong type, huge and negative
// numbers, dangling references, references to objects and assets of the wrong kind, duplicate names,
// emptied and doubled lists) each run a few hundred frames headless. The damage is drawn from a
// fixed seed, so a failure names a mutant that can be made again.

#include "support/game_process.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

#if defined(__SANITIZE_ADDRESS__)
// Every run pays the sanitizer's start-up and slower play: a sample keeps the sanitizer suite within
// its time; the full count runs in the plain build.
constexpr int MutantCount = 300;
#else
constexpr int MutantCount = 2000;
#endif
constexpr std::uint64_t Seed = 20261224;
constexpr int FramesPerRun = 300;
constexpr unsigned SecondsPerRun = 120; // a run still going after this counts as hung

/// splitmix64: the same numbers from the same seed on every platform and standard library.
class Draw
{
public:
    explicit Draw(std::uint64_t seed) : _state(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t _state;
};

struct ContentFile
{
    std::string Path; ///< relative to the content root
    json Document;
};

/// Every node of a document, as JSON pointers.
void CollectNodes(const json& j, const json::json_pointer& at, std::vector<json::json_pointer>& out)
{
    out.push_back(at);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            CollectNodes(*it, at / it.key(), out);
    else if (j.is_array())
        for (std::size_t i = 0; i < j.size(); ++i)
            CollectNodes(j[i], at / i, out);
}

/// Numbers that break naive readers: past a double, past a float, past 32-bit integers, tiny.
const char* const HugeNumbers[] = {
    "1e999",    "-1e999",     "1e39",       "3.4e38",      "-3.4e38",
    "1e300",    "4294967296", "2147483648", "-2147483649", "18446744073709551616",
    "99999999", "1e-45",      "-1",         "0",           "-0.0",
    "1e9"};

struct Mutant
{
    std::string File;
    std::string Text;
    std::string What;
};

class Mutator
{
public:
    explicit Mutator(std::vector<ContentFile>& files) : _files(files)
    {
        for (const ContentFile& f : _files)
        {
            _assetPaths.push_back(f.Path);
            std::vector<json::json_pointer> nodes;
            CollectNodes(f.Document, json::json_pointer(), nodes);
            for (const auto& p : nodes)
            {
                const json& v = f.Document[p];
                if (v.is_string() && !v.get<std::string>().empty() && v.get<std::string>()[0] == '/')
                    _objectPaths.push_back(v.get<std::string>());
            }
        }
        std::sort(_objectPaths.begin(), _objectPaths.end());
        _objectPaths.erase(std::unique(_objectPaths.begin(), _objectPaths.end()), _objectPaths.end());
    }

    Mutant Make(int index)
    {
        Draw draw(Seed ^ (static_cast<std::uint64_t>(index) * 0x2545f4914f6cdd1dull));
        // Half the mutants damage the scene, which holds most of the references.
        const ContentFile* file = nullptr;
        if (draw.Below(2) == 0)
            file = &*std::find_if(_files.begin(), _files.end(),
                                  [](const ContentFile& f) { return f.Path.starts_with("scenes/"); });
        else
            file = &_files[draw.Below(_files.size())];
        json doc = file->Document;
        std::string what;
        std::vector<std::string> numbers;
        const int rounds = draw.Below(3) == 0 ? 2 : 1;
        for (int r = 0; r < rounds; ++r)
            what += (what.empty() ? "" : "; ") + MutateOnce(doc, draw, numbers);
        std::string text = doc.dump(1);
        // Numbers a JSON value cannot hold go in as text in place of their markers.
        for (std::size_t i = 0; i < numbers.size(); ++i)
        {
            const std::string marker = "\"@@number" + std::to_string(i) + "@@\"";
            if (auto at = text.find(marker); at != std::string::npos)
                text.replace(at, marker.size(), numbers[i]);
        }
        return {file->Path, std::move(text), file->Path + ": " + what};
    }

private:
    std::string MutateOnce(json& doc, Draw& draw, std::vector<std::string>& numbers)
    {
        std::vector<json::json_pointer> nodes;
        CollectNodes(doc, json::json_pointer(), nodes);
        auto pick = [&](auto&& accept) -> const json::json_pointer*
        {
            std::vector<const json::json_pointer*> fit;
            for (const auto& p : nodes)
                if (!p.empty() && accept(p, doc[p]))
                    fit.push_back(&p);
            return fit.empty() ? nullptr : fit[draw.Below(fit.size())];
        };
        auto isString = [](const json::json_pointer&, const json& v) { return v.is_string(); };
        const std::size_t op = draw.Below(10);
        switch (op)
        {
        case 0: // a field deleted
            if (auto* p = pick([&](const json::json_pointer& q, const json&)
                               { return doc[q.parent_pointer()].is_object(); }))
            {
                doc[p->parent_pointer()].erase(p->back());
                return "deleted " + p->to_string();
            }
            break;
        case 1: // a value of the wrong type
            if (auto* p = pick([](const json::json_pointer&, const json&) { return true; }))
            {
                static const json wrong[] = {"text",
                                             7,
                                             -3.5,
                                             true,
                                             nullptr,
                                             json::array(),
                                             json::object(),
                                             json::array({1, 2}),
                                             json::object({{"x", 1}})};
                doc[*p] = wrong[draw.Below(std::size(wrong))];
                return "replaced " + p->to_string() + " by " + doc[*p].dump();
            }
            break;
        case 2: // a huge, tiny or out-of-range number
            if (auto* p = pick([](const json::json_pointer&, const json& v) { return v.is_number(); }))
            {
                numbers.push_back(HugeNumbers[draw.Below(std::size(HugeNumbers))]);
                doc[*p] = "@@number" + std::to_string(numbers.size() - 1) + "@@";
                return "set " + p->to_string() + " to " + numbers.back();
            }
            break;
        case 3: // a number negated
            if (auto* p = pick([](const json::json_pointer&, const json& v) { return v.is_number(); }))
            {
                const double v = doc[*p].get<double>();
                doc[*p] = v == 0 ? -1.0 : -v;
                return "negated " + p->to_string();
            }
            break;
        case 4: // a reference to nothing
            if (auto* p = pick(isString))
            {
                std::string s = doc[*p].get<std::string>();
                doc[*p] = s.ends_with(".json") ? s.substr(0, s.size() - 5) + "_gone.json" : s + "_gone";
                return "dangled " + p->to_string();
            }
            break;
        case 5: // an object reference to another object of the same content
            if (auto* p = pick([](const json::json_pointer&, const json& v)
                               { return v.is_string() && v.get<std::string>().starts_with("/"); }))
            {
                doc[*p] = _objectPaths[draw.Below(_objectPaths.size())];
                return "pointed " + p->to_string() + " at " + doc[*p].get<std::string>();
            }
            break;
        case 6: // an asset reference to another asset
            if (auto* p = pick([](const json::json_pointer&, const json& v)
                               { return v.is_string() && v.get<std::string>().ends_with(".json"); }))
            {
                doc[*p] = _assetPaths[draw.Below(_assetPaths.size())];
                return "pointed " + p->to_string() + " at " + doc[*p].get<std::string>();
            }
            break;
        case 7: // two siblings of one name
            if (auto* p = pick(
                    [&](const json::json_pointer& q, const json& v)
                    {
                        return v.is_object() && v.contains("name") && doc[q.parent_pointer()].is_array() &&
                               doc[q.parent_pointer()].size() > 1;
                    }))
            {
                const json& siblings = doc[p->parent_pointer()];
                const json& other = siblings[draw.Below(siblings.size())];
                if (other.is_object() && other.contains("name"))
                    doc[*p]["name"] = other["name"];
                return "renamed " + p->to_string() + " like a sibling";
            }
            break;
        case 8: // a list emptied
            if (auto* p =
                    pick([](const json::json_pointer&, const json& v) { return v.is_array() && !v.empty(); }))
            {
                doc[*p] = json::array();
                return "emptied " + p->to_string();
            }
            break;
        default: // an element doubled
            if (auto* p =
                    pick([](const json::json_pointer&, const json& v) { return v.is_array() && !v.empty(); }))
            {
                json& a = doc[*p];
                a.push_back(a[draw.Below(a.size())]);
                return "doubled an element of " + p->to_string();
            }
            break;
        }
        return "unchanged (op " + std::to_string(op) + " found nothing to damage)";
    }

    std::vector<ContentFile>& _files;
    std::vector<std::string> _assetPaths;
    std::vector<std::string> _objectPaths;
};

using tidewood::test::ReadText;

TEST(ContentMutation, EveryDamagedCopyOfTheShippedContentPlaysOrStopsWithStatusTwo)
{
    const fs::path assets = TIDEWOOD_ASSETS_DIR;
    std::vector<ContentFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(assets))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        const std::string rel = fs::relative(entry.path(), assets).generic_string();
        if (!rel.starts_with("scenes/main.") && !rel.starts_with("prefabs/") && !rel.starts_with("data/") &&
            !rel.starts_with("clips/"))
            continue;
        files.push_back({rel, json::parse(ReadText(entry.path()), nullptr, true, true)});
    }
    std::sort(files.begin(), files.end(),
              [](const ContentFile& a, const ContentFile& b) { return a.Path < b.Path; });
    ASSERT_GT(files.size(), 10u);
    Mutator mutator(files);

    const fs::path base = fs::temp_directory_path() / ("tidewood_mutation_" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::atomic<int> loaded{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    tidewood::test::ForEachOnGameWorkers(
        base, MutantCount,
        [&](const fs::path& dir, std::size_t index)
        {
            const int i = static_cast<int>(index);
            const Mutant m = mutator.Make(i);
            const fs::path target = dir / "assets" / m.File;
            const std::string original = ReadText(target);
            std::ofstream(target, std::ios::binary | std::ios::trunc) << m.Text;
            fs::remove_all(dir / "data");
            const int status = tidewood::test::RunWorkerGame(
                dir, {"--headless", "--frames", std::to_string(FramesPerRun)}, SecondsPerRun);
            std::ofstream(target, std::ios::binary | std::ios::trunc) << original;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                ++loaded;
            if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2))
                return;
            // Keep the mutant for a rerun by hand.
            const fs::path kept =
                base / "failed" / (std::to_string(i) + "_" + fs::path(m.File).filename().string());
            fs::create_directories(kept.parent_path());
            std::ofstream(kept, std::ios::binary) << m.Text;
            std::string err = ReadText(dir / "stderr.txt");
            if (err.size() > 600)
                err = "..." + err.substr(err.size() - 600);
            std::lock_guard lock(failuresMutex);
            failures.push_back("mutant " + std::to_string(i) + " (" + m.What +
                               "): " + tidewood::test::DescribeWaitStatus(status, SecondsPerRun) +
                               ", kept as " + kept.string() + "\n" + err);
        });

    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    // Most single slips still leave a playable game; if none load, the runs test nothing.
    EXPECT_GT(loaded.load(), MutantCount / 10);
    if (failures.empty())
        fs::remove_all(base);
}

} // namespace
