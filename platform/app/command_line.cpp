/*
 * Turns the process's arguments into an AppOptions, or into one error text for the user, and
 * renders the matching help page. A static table pairs each switch name with a function that
 * checks its value and stores it. ParseCommandLine looks first for a request for help or the
 * version, then walks the arguments through that table, and last tests the combinations, which can
 * only be judged once the whole line has been read. Those last tests tell whether a switch was
 * given by comparing its field with zero or empty, so the value checks in the table refuse zero or
 * empty wherever it has to keep meaning "not given". A new switch needs an entry in the table, a
 * line in the hand-written help text and, if it depends on others, a test among the combinations.
 */
#include "platform/app/command_line.h"

#include "platform/services/analytics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <set>

namespace platform
{
namespace
{

// Succeeds only when the whole text is one unsigned number that fits T: "60" passes, while "",
// "+60", "-1" and "60fps" fail. On failure `out` may already have been written ("60fps" leaves 60
// in it), so callers must go by the result and not by the value.
template <class T> bool ParseWhole(std::string_view text, T& out)
{
    // from_chars takes a leading minus for signed types, so signs are refused here. That lets
    // callers such as --safe-area leave out a test for negative numbers.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // A number too large for T shows up in `ec`; trailing characters show up as an `end` short of
    // the text's end.
    return ec == std::errc() && end == text.data() + text.size();
}

// Reads a decimal number such as "0.5" or "1e-2" using the whole text. Unlike ParseWhole it lets a
// minus sign through, so each caller has to check the lower bound itself. --minutes and --break
// use it too, for minutes.
bool ParseSeconds(std::string_view text, float& out)
{
    if (text.empty() || text.front() == '+')
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also understands "inf" and "nan". NaN would slip through the callers' range
    // tests, since every comparison with it is false, so it has to be stopped here.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Ignores case, so "shot.PNG" passes. A file named just ".png" does not: std::filesystem treats
// that as a name without an extension.
bool EndsWithPng(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png";
}

// The result keeps its dot (".json") and is empty for a name without an extension, so callers
// compare against ".html" and ".json", dot included.
std::string LowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// Compares locations rather than spelling: "run.jsonl" and "./run.jsonl" count as the same file,
// and so does a symbolic link to it. If a path cannot be resolved, the two are compared as they
// were typed.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    // The weak form is needed because a file about to be recorded may not exist yet; plain
    // canonical fails on a missing path, while this one resolves the part that exists and tidies
    // the rest.
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec);
    if (ec)
        return a == b;
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec);
    if (ec)
        return a == b;
    return ca == cb;
}

// One row of the switch table: how a switch is spelled, whether it consumes a value, and the check
// that stores the result.
struct Switch
{
    // Includes the leading dashes, since it is compared with the argument's text up to any '='.
    std::string_view Name;
    // When false, the parser refuses "--name=value" and calls Apply with an empty value, which
    // those entries ignore.
    bool TakesValue;
    // Returns an error text, or empty when the value was taken.
    std::function<std::string(std::string_view value, AppOptions& o)> Apply;
};

// Shared by the entries that store a file name. An empty value does reach them, from "--dump=" or
// from an empty argument after the switch. The returned empty string means there is no error, as
// Apply's contract has it.
std::string NeedsPath(std::string_view name, std::string_view value)
{
    return value.empty() ? fmt::format("{} needs a file name", name) : std::string();
}

// The table is built on the first call and lives until the process ends. ParseCommandLine relies
// on every call returning the same vector: it takes begin and end from separate calls and keeps
// views of the names.
const std::vector<Switch>& Switches()
{
    static const std::vector<Switch> table = {
        {"--headless", false,
         [](std::string_view, AppOptions& o)
         {
             o.Mode = AppMode::Headless;
             return std::string();
         }},
        {"--format-content", false,
         [](std::string_view, AppOptions& o)
         {
             o.Mode = AppMode::FormatContent;
             return std::string();
         }},
        {"--check-content-format", false,
         [](std::string_view, AppOptions& o)
         {
             o.Mode = AppMode::CheckContentFormat;
             return std::string();
         }},
        {"--debug-overlays", false,
         [](std::string_view, AppOptions& o)
         {
             o.DebugOverlays = true;
             return std::string();
         }},
        {"--gles", false,
         [](std::string_view, AppOptions& o)
         {
             o.Gles = true;
             return std::string();
         }},
        {"--fps", true,
         [](std::string_view v, AppOptions& o)
         {
             // ParseWhole comes first, so the limits are tested only on a number that was really
             // read.
             if (!ParseWhole(v, o.Fps) || o.Fps < AppOptions::MinFps || o.Fps > AppOptions::MaxFps)
                 return fmt::format("--fps needs frames per second from {} to {}, got '{}'",
                                    AppOptions::MinFps, AppOptions::MaxFps, v);
             return std::string();
         }},
        {"--frames", true,
         [](std::string_view v, AppOptions& o)
         {
             // Zero is refused because the combination tests read Frames == 0 as "--frames was not
             // given".
             if (!ParseWhole(v, o.Frames) || o.Frames < 1)
                 return fmt::format("--frames needs a whole number of at least 1, got '{}'", v);
             return std::string();
         }},
        {"--dt", true,
         [](std::string_view v, AppOptions& o)
         {
             // The limit tested is MaxDt, but the message below and the help text both spell it
             // out as 1/3; a change to the constant has to be carried into both texts.
             if (!ParseSeconds(v, o.FixedDt) || o.FixedDt <= 0.0f || o.FixedDt > AppOptions::MaxDt)
                 return fmt::format("--dt needs seconds greater than 0 and at most 1/3, got '{}'", v);
             return std::string();
         }},
        {"--scene", true,
         [](std::string_view v, AppOptions& o)
         {
             o.Scene = std::string(v);
             return NeedsPath("--scene", v);
         }},
        {"--data-dir", true,
         [](std::string_view v, AppOptions& o)
         {
             o.DataDir = std::string(v);
             return v.empty() ? std::string("--data-dir needs a folder") : std::string();
         }},
        {"--content", true,
         [](std::string_view v, AppOptions& o)
         {
             o.ContentDir = std::string(v);
             return v.empty() ? std::string("--content needs a folder") : std::string();
         }},
        {"--seed", true,
         [](std::string_view v, AppOptions& o)
         {
             // No range test is needed: from_chars fails on a number that does not fit Seed's
             // type. The upper limit in the message is 2^64 - 1.
             if (!ParseWhole(v, o.Seed))
                 return fmt::format("--seed needs a whole number from 0 to 18446744073709551615, got '{}'",
                                    v);
             return std::string();
         }},
        {"--dump", true,
         [](std::string_view v, AppOptions& o)
         {
             o.DumpPath = std::string(v);
             return NeedsPath("--dump", v);
         }},
        {"--screenshot", true,
         [](std::string_view v, AppOptions& o)
         {
             o.ScreenshotPath = std::string(v);
             // An empty value skips the extension test so that the user gets the plainer "needs a
             // file name" from NeedsPath.
             if (!v.empty() && !EndsWithPng(o.ScreenshotPath))
                 return fmt::format("--screenshot writes PNG files; give a name ending in .png, got '{}'", v);
             return NeedsPath("--screenshot", v);
         }},
        {"--audio-wav", true,
         [](std::string_view v, AppOptions& o)
         {
             o.AudioWavPath = std::string(v);
             return NeedsPath("--audio-wav", v);
         }},
        {"--record", true,
         [](std::string_view v, AppOptions& o)
         {
             o.RecordPath = std::string(v);
             return NeedsPath("--record", v);
         }},
        {"--replay", true,
         [](std::string_view v, AppOptions& o)
         {
             o.ReplayPath = std::string(v);
             return NeedsPath("--replay", v);
         }},
        {"--autoplay", false,
         [](std::string_view, AppOptions& o)
         {
             o.Autoplay = true;
             return std::string();
         }},
        {"--minutes", true,
         [](std::string_view v, AppOptions& o)
         {
             // Zero is refused, and the combination tests take a value above zero to mean that
             // --minutes was given.
             if (!ParseSeconds(v, o.AutoplayMinutes) || o.AutoplayMinutes <= 0.0f ||
                 o.AutoplayMinutes > 6000.0f)
                 return fmt::format("--minutes needs game minutes greater than 0 and at most 6000, got '{}'",
                                    v);
             return std::string();
         }},
        {"--idle", false,
         [](std::string_view, AppOptions& o)
         {
             o.AutoplayIdle = true;
             return std::string();
         }},
        {"--sessions", true,
         [](std::string_view v, AppOptions& o)
         {
             // The lower limit of 1 leaves 0 free to mean that no sessions were asked for, which
             // the combination tests rely on.
             if (!ParseWhole(v, o.AutoplaySessions) || o.AutoplaySessions < 1 || o.AutoplaySessions > 1000)
                 return fmt::format("--sessions needs a whole number from 1 to 1000, got '{}'", v);
             return std::string();
         }},
        {"--break", true,
         [](std::string_view v, AppOptions& o)
         {
             // Zero is allowed here and is also the documented default, so "--break 0" passes the
             // later tests just as if the switch were absent. The upper limit is 365 * 24 * 60
             // minutes.
             if (!ParseSeconds(v, o.AutoplayBreakMinutes) || o.AutoplayBreakMinutes < 0.0f ||
                 o.AutoplayBreakMinutes > 525600.0f)
                 return fmt::format("--break needs minutes from 0 to 525600 (a year), got '{}'", v);
             return std::string();
         }},
        {"--report", true,
         [](std::string_view v, AppOptions& o)
         {
             if (v.empty())
                 return NeedsPath("--report", v);
             // The path is built from a std::string copy because the view points into the argument
             // list.
             const std::filesystem::path path{std::string(v)};
             const std::string ext = LowerExtension(path);
             if (ext != ".html" && ext != ".json")
                 return fmt::format("--report writes .html or .json files, got '{}'", v);
             // The parser's own duplicate test leaves --report out, so repeats are caught here,
             // per kind of file: "a.html" with "b.json" is fine, "a.html" with "b.HTML" is not.
             // Reports therefore ends up with at most two entries.
             for (const std::filesystem::path& earlier : o.Reports)
                 if (LowerExtension(earlier) == ext)
                     return fmt::format("--report is given twice for {} files", ext);
             o.Reports.push_back(path);
             return std::string();
         }},
        {"--compare", true,
         [](std::string_view v, AppOptions& o)
         {
             o.CompareWith = std::string(v);
             if (!v.empty() && LowerExtension(o.CompareWith) != ".json")
                 return fmt::format("--compare reads a .json report, got '{}'", v);
             return NeedsPath("--compare", v);
         }},
        {"--analytics-endpoint", true,
         [](std::string_view v, AppOptions& o)
         {
             o.AnalyticsEndpoint = std::string(v);
             if (v.empty())
                 return std::string("--analytics-endpoint needs an http:// or https:// address");
             // The returned text is the problem worded to follow "needs"; empty means the address
             // was accepted.
             if (std::string problem = CheckAnalyticsEndpoint(v); !problem.empty())
                 return fmt::format("--analytics-endpoint needs {}", problem);
             return std::string();
         }},
        {"--width", true,
         [](std::string_view v, AppOptions& o)
         {
             if (!ParseWhole(v, o.Width) || o.Width < AppOptions::MinSize || o.Width > AppOptions::MaxSize)
                 return fmt::format("--width needs pixels from {} to {}, got '{}'", AppOptions::MinSize,
                                    AppOptions::MaxSize, v);
             return std::string();
         }},
        {"--height", true,
         [](std::string_view v, AppOptions& o)
         {
             if (!ParseWhole(v, o.Height) || o.Height < AppOptions::MinSize || o.Height > AppOptions::MaxSize)
                 return fmt::format("--height needs pixels from {} to {}, got '{}'", AppOptions::MinSize,
                                    AppOptions::MaxSize, v);
             return std::string();
         }},
        {"--safe-area", true,
         [](std::string_view v, AppOptions& o)
         {
             // Splits at the first comma: "40,20" gives top 40 and bottom 20. "40," fails because
             // the second part is empty, and "40,20,5" because "20,5" is not one whole number.
             // ParseWhole refuses signs, so only the upper limits are tested.
             const std::size_t comma = v.find(',');
             if (comma == std::string_view::npos || !ParseWhole(v.substr(0, comma), o.SafeAreaTop) ||
                 !ParseWhole(v.substr(comma + 1), o.SafeAreaBottom) || o.SafeAreaTop > AppOptions::MaxSize ||
                 o.SafeAreaBottom > AppOptions::MaxSize)
                 return fmt::format("--safe-area needs TOP,BOTTOM in pixels from 0 to {}, got '{}'",
                                    AppOptions::MaxSize, v);
             return std::string();
         }},
    };
    return table;
}

} // namespace

// `args` must not include the program's name, since an argument that does not start with "--" is
// refused (except -h). Parsing stops at the first error and returns its text; `out` then still
// holds what earlier switches stored, so it is of use only after success.
ParseStatus ParseCommandLine(std::span<const std::string> args, AppOptions& out)
{
    // Starts from the defaults whatever the caller passed in; the later tests for "not given"
    // depend on it.
    out = AppOptions();
    // A pass of its own, so that help and version win wherever they stand, even beside a misspelt
    // switch. It looks at each argument without knowing which are values, so "--scene --help"
    // prints the help too. Of the two, the one that comes first decides.
    for (const std::string& arg : args)
    {
        if (arg == "--help" || arg == "-h")
        {
            out.Mode = AppMode::Help;
            return {};
        }
        if (arg == "--version")
        {
            out.Mode = AppMode::Version;
            return {};
        }
    }

    // Holds views of the names in the static table, which outlive this set.
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string_view arg = args[i];
        if (!arg.starts_with("--"))
            return {fmt::format("unexpected argument '{}' (switches start with --)", arg)};
        // Only the first '=' separates: "--dump=a=b.json" gives the value "a=b.json". Without one,
        // `equals` is npos and substr returns the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        auto it = std::find_if(Switches().begin(), Switches().end(),
                               [&](const Switch& s) { return s.Name == name; });
        if (it == Switches().end())
            return {fmt::format("unknown switch '{}'", name)};
        // --report may come once per kind of file; its own check says so.
        if (it->Name != "--report" && !seen.insert(it->Name).second)
            return {fmt::format("{} is given more than once", it->Name)};

        // Comes from after the '=', or else from the next argument, which is taken as it is even
        // if it starts with "--"; the ++i keeps it from being read as a switch of its own. The
        // view points into `args`, so Apply must copy what it keeps.
        std::string_view value;
        if (!it->TakesValue)
        {
            if (equals != std::string_view::npos)
                return {fmt::format("{} takes no value", it->Name)};
        }
        else if (equals != std::string_view::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return {fmt::format("{} needs a value", it->Name)};

        // Apply both checks and stores, so the options fill up in the order of the arguments.
        if (std::string error = it->Apply(value, out); !error.empty())
            return {std::move(error)};
    }

    // Combinations.
    if ((out.Mode == AppMode::FormatContent || out.Mode == AppMode::CheckContentFormat) && args.size() > 1)
        return {"--format-content and --check-content-format take no other switch"};
    // From here on the order in which switches were typed no longer matters, but the order of
    // these tests does: the first that fails gives the message, and later ones build on what
    // earlier ones have ruled out.
    if (out.Autoplay && out.Mode != AppMode::Headless)
        return {
            "--autoplay needs --headless (watch a run in the window with --record FILE, then --replay FILE)"};
    if (out.Autoplay && !out.ReplayPath.empty())
        return {"--autoplay cannot be combined with --replay: the bot gives every frame's input"};
    if (!out.Autoplay && out.AutoplayMinutes > 0.0f)
        return {"--minutes needs --autoplay"};
    if (!out.Autoplay && !out.Reports.empty())
        return {"--report needs --autoplay"};
    if (!out.Autoplay && (out.AutoplayIdle || out.AutoplaySessions > 0 || out.AutoplayBreakMinutes > 0.0f))
        return {"--idle, --sessions and --break need --autoplay"};
    if (out.AutoplayIdle && out.AutoplaySessions > 0)
        return {"--idle cannot be combined with --sessions: nobody plays an idle run"};
    // "--sessions 1" has no gap to fill, hence at least 2. Since --idle was refused together with
    // --sessions just above, a break longer than zero cannot be combined with --idle either.
    if (out.AutoplayBreakMinutes > 0.0f && out.AutoplaySessions < 2)
        return {"--break needs --sessions N with N of at least 2: it is the time between sessions"};
    // none_of is true for an empty list, so this also catches --compare without a --report. As
    // --report has already been tied to --autoplay, and that to --headless, --compare needs both
    // as well.
    if (!out.CompareWith.empty() &&
        std::none_of(out.Reports.begin(), out.Reports.end(),
                     [](const std::filesystem::path& p) { return LowerExtension(p) == ".html"; }))
        return {"--compare needs --report FILE.html: the earlier run is shown beside this one there"};
    // A headless run must have an end: a frame count, a replay's length or autoplay's own limits.
    if (out.Mode == AppMode::Headless && out.Frames == 0 && out.ReplayPath.empty() && !out.Autoplay)
        return {"--headless needs --frames N (or --replay FILE, which gives the number of frames)"};
    // Tested before the frame count, so that a headless user is not first told to add --frames and
    // then refused anyway.
    if (!out.ScreenshotPath.empty() && out.Mode == AppMode::Headless)
        return {"--screenshot needs the window; it cannot be combined with --headless"};
    if (!out.ScreenshotPath.empty() && out.Frames == 0)
        return {"--screenshot needs --frames N: the screenshot is taken of the last frame"};
    // Phone builds are exempt: GL ES is the default there, so Gles being set does not show that
    // the switch was typed.
    if (out.Gles && !PhoneBuild && out.Mode == AppMode::Headless)
        return {"--gles chooses the window's GL context; it cannot be combined with --headless"};
    // Keeps more than half of the height uncovered; exactly half is refused too. With a height of
    // 800, "250,150" gives 2 * 400 = 800 and fails, while "250,149" gives 798 and passes. Doubling
    // the sum avoids the rounding of an integer division by two.
    if (2 * (out.SafeAreaTop + out.SafeAreaBottom) >= out.Height)
        return {fmt::format("--safe-area {},{} leaves less than half of the {} pixels high window",
                            out.SafeAreaTop, out.SafeAreaBottom, out.Height)};
    if (out.FixedDt > 0.0f && !out.ReplayPath.empty())
        return {"--dt cannot be combined with --replay: the replay gives every frame's time"};
    // Recording during a replay is allowed as long as the files differ. The paths are resolved
    // only when both were given.
    if (!out.RecordPath.empty() && !out.ReplayPath.empty() && SameFile(out.RecordPath, out.ReplayPath))
        return {"--record and --replay name the same file; recording would overwrite the replay"};
    // An empty status means success, as for the help and version returns above.
    return {};
}

// Written by hand, not generated from the switch table, so the two have to be kept in step.
// `program` appears only in the usage line.
std::string HelpText(std::string_view program, std::string_view defaultScene)
{
    // The numbers in braces are positions in the argument list at the end, from {0} for `program`
    // to {8} for the autoplay minutes. Add a new value at the end of that list, or the existing
    // numbers will point at the wrong ones. A literal brace in the text would have to be doubled.
    return fmt::format(
        "Usage: {0} [switches]\n"
        "Plays the game in a portrait window, or steps it without one.\n"
        "\n"
        "  --headless             step the scene without a window (needs --frames or --replay)\n"
        "  --frames N             run N frames, then exit\n"
        "  --dt S                 fixed frame time in seconds, at most 1/3 (headless default 1/60;\n"
        "                         the window measures real time unless --dt is given)\n"
        "  --scene FILE           scene to play, relative to the content folder or absolute\n"
        "                         (default {1})\n"
        "  --data-dir DIR         folder for the save file and the log (default: the per-user data folder)\n"
        "  --content DIR          play the content in DIR instead of the shipped assets/\n"
        "  --seed N               seed for the scene's random numbers (default {2})\n"
        "  --dump FILE            after the last frame, write every object's state as JSON\n"
        "  --screenshot FILE.png  write the last frame as a PNG (window only; needs --frames)\n"
        "  --record FILE          write the pointer and frame time of every frame as JSON lines\n"
        "  --audio-wav FILE       mix the game's sound by frame time instead of on the device and\n"
        "                         write it as a WAV at the end (headless too)\n"
        "  --replay FILE          play a recorded file back instead of live input; runs as many\n"
        "                         frames as it holds unless --frames asks for fewer\n"
        "  --autoplay             the game plays itself from the data folder's state (needs --headless);\n"
        "                         default frame time 1/30 s; exit 3 when it stalls\n"
        "  --minutes M            autoplay plays at most M game minutes (default {8}); with\n"
        "                         --sessions, the length of each session\n"
        "  --idle                 with --autoplay: nobody plays (a phone left on the table); resident\n"
        "                         memory and frame time are printed every game hour\n"
        "  --sessions N           with --autoplay: play N sessions of --minutes each, as if the\n"
        "                         phone went to the background in between\n"
        "  --break B              minutes away between two sessions, passed on the game's wall\n"
        "                         clock (default 0)\n"
        "  --report FILE          autoplay's economy report: FILE.html (a page) or FILE.json (the\n"
        "                         figures); may be given once for each\n"
        "  --compare FILE.json    the --report page shows this earlier run beside the new one\n"
        "  --analytics-endpoint URL\n"
        "                         post the design events to this collector instead of the one in\n"
        "                         data/analytics.json (default none: analytics.jsonl in the data folder)\n"
        "  --width W              window width in pixels (default {3})\n"
        "  --height H             window height in pixels (default {4})\n"
        "  --gles                 draw on an OpenGL ES 3.0 context, as phones do (default on phones)\n"
        "  --fps N                most frames per second the window draws, {5} to {6} (default {7});\n"
        "                         the display's refresh rate is the other limit\n"
        "  --safe-area TOP,BOTTOM pixels at the top and bottom that a notch or a gesture bar\n"
        "                         covers, as on a phone (default 0,0)\n"
        "  --debug-overlays       show the scene's debug overlays (warnings and errors on screen,\n"
        "                         the frame rate and frame time)\n"
        "  --format-content       rewrite every content file in its canonical form, then exit\n"
        "  --check-content-format list the content files not in their canonical form; exit 2 if any\n"
        "  --version              print the version and exit\n"
        "  --help                 print this help and exit\n"
        "\n"
        "In the window, Escape or closing the window quits.\n"
        "Exit status: 0 on success, 2 on bad switches, bad content or a bad replay file,\n"
        "1 when the window cannot be opened or an output file cannot be written,\n"
        "3 when autoplay made no progress for too long (the log says where it was and what it wanted).\n",
        program, defaultScene, AppOptions::DefaultSeed, AppOptions::DefaultWidth, AppOptions::DefaultHeight,
        AppOptions::MinFps, AppOptions::MaxFps, AppOptions::DefaultFps, AppOptions::DefaultAutoplayMinutes);
}

} // namespace platform
