/*
 * Turns run records into text and back, with no state kept between calls. ReportJson and
 * ParseReportJson are a pair: key names, rounding and optional fields in one must suit the other.
 * ReportHtml builds its page by appending to one string from top to bottom and hands that string
 * to MoneyPlot for the chart. A run is tied together across the page by its position in the
 * vector, which picks its colour, and text taken from a run goes through Escape before it enters
 * the markup.
 */
#include "game/autoplay/economy_report.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace game::autoplay
{
namespace
{

using nlohmann::ordered_json;

/// Figures rounded to hundredths, so a report's text does not depend on float printing.
double Round(float v)
{
    // The widening to double has to come before the rounding: a third becomes 33.33, then 33, then
    // 0.33, and prints as that. A float 0.33 widened afterwards would print with a tail of stray
    // digits.
    return std::round(double(v) * 100.0) / 100.0;
}

// Minutes and seconds, with minutes running on past 59. Rounding to whole seconds comes before the
// split, so 59.6 gives "1:00" and not "0:60". A negative value would put its sign on the parts, so
// callers with a difference pass its size.
std::string Clock(float seconds)
{
    const int s = static_cast<int>(std::lround(seconds));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

// Makes text fit for HTML content and double-quoted attributes. It works in one pass into a new
// string, so the ampersands it adds are not escaped again: "a<b & c" becomes "a&lt;b &amp; c".
// Bytes of multi-byte UTF-8 characters match no case and go through unchanged.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    return out;
}

// One colour per run, readable on white and told apart without colour by the dash.
constexpr const char* RunColours[] = {"#1f6fb2", "#d9631e", "#2e8b57", "#8e44ad"};
// Both tables are indexed with the run's position modulo 4, so they must keep four entries each. A
// fifth run looks like the first.
constexpr const char* RunDashes[] = {"", "8 5", "3 3", "12 4 3 4"};

// Appends one SVG chart of all runs on shared axes. SVG paints in document order, so the grid is
// written first, then each run's line, then its markers, which stay on top of their own line.
void MoneyPlot(std::string& html, const std::vector<RunReport>& runs)
{
    constexpr float W = 1080.0f, H = 380.0f, Left = 70.0f, Right = 20.0f, Top = 20.0f, Bottom = 44.0f;
    // The starting values of 60 seconds and 100 money are floors: runs without samples still get
    // axes of some length, log10 below never sees zero, and neither scale divides by zero.
    float maxT = 60.0f;
    std::uint32_t maxMoney = 100;
    for (const RunReport& r : runs)
    {
        maxT = std::max(maxT, r.PlayedSeconds);
        for (const MoneySample& m : r.Money)
            maxMoney = std::max(maxMoney, m.Money);
    }
    // Round the axes up to friendly steps.
    const float minuteStep = maxT > 1800.0f ? 10.0f : maxT > 600.0f ? 5.0f : maxT > 240.0f ? 2.0f : 1.0f;
    // The last grid step must cover the longest run: 1000 s picks 5 minute steps, 16.7 / 5 rounds
    // up to 4 steps, so the axis ends at 20. The small subtraction stops float noise from adding
    // an empty step when the run ends right on one, as 600 s does at 10 minutes.
    const float maxMinutes = std::ceil(maxT / 60.0f / minuteStep - 1e-3f) * minuteStep;
    const double magnitude = std::pow(10.0, std::floor(std::log10(double(maxMoney))));
    // Steps are a whole or a half power of ten, to keep the number of grid lines small. A maximum
    // of 730 has magnitude 100 and ratio 7.3, so it steps by 100 up to 800; 320 has ratio 3.2, so
    // it steps by 50 up to 350.
    const double moneyStep = double(maxMoney) / magnitude > 5.0 ? magnitude : magnitude / 2.0;
    const double maxY = std::ceil(double(maxMoney) / moneyStep) * moneyStep;
    auto x = [&](float seconds) { return Left + (W - Left - Right) * (seconds / 60.0f) / maxMinutes; };
    // SVG's y grows downwards, hence the 1 minus: no money lands on 336, the bottom of the plot
    // area, and maxY on 20, its top.
    auto y = [&](double money) { return float(Top + (H - Top - Bottom) * (1.0 - money / maxY)); };

    html += fmt::format("<svg viewBox=\"0 0 {} {}\" width=\"100%\" role=\"img\" "
                        "aria-label=\"money over time\" xmlns=\"http://www.w3.org/2000/svg\">\n",
                        W, H);
    // The tiny allowance keeps the topmost line even if the repeated addition lands a hair above
    // maxY. The minute loop below does the same.
    for (double m = 0.0; m <= maxY + 1e-6; m += moneyStep)
        html += fmt::format("<line x1=\"{0}\" x2=\"{1}\" y1=\"{2:.1f}\" y2=\"{2:.1f}\" class=\"grid\"/>"
                            "<text x=\"{3}\" y=\"{4:.1f}\" class=\"axis\" text-anchor=\"end\">{5}</text>\n",
                            Left, W - Right, y(m), Left - 8.0f, y(m) + 4.0f, std::llround(m));
    for (float t = 0.0f; t <= maxMinutes + 1e-3f; t += minuteStep)
        html +=
            fmt::format("<line x1=\"{0:.1f}\" x2=\"{0:.1f}\" y1=\"{1}\" y2=\"{2}\" class=\"grid\"/>"
                        "<text x=\"{0:.1f}\" y=\"{3}\" class=\"axis\" text-anchor=\"middle\">{4}</text>\n",
                        x(t * 60.0f), Top, H - Bottom, H - Bottom + 18.0f, int(t));
    html += fmt::format("<text x=\"{}\" y=\"{}\" class=\"axis\" text-anchor=\"middle\">game minutes</text>\n",
                        (Left + W - Right) / 2.0f, H - 6.0f);
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const char* colour = RunColours[i % 4];
        std::string points;
        for (const MoneySample& m : runs[i].Money)
            points += fmt::format("{:.1f},{:.1f} ", x(m.Time), y(m.Money));
        html += fmt::format("<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2.5\" "
                            "stroke-dasharray=\"{}\"/>\n",
                            points, colour, RunDashes[i % 4]);
        // Purchases: a marker on the line where the money went, numbered as in the table.
        int n = 0;
        // Counts from 1 in the order of the Purchases vector. ReportHtml numbers the milestone
        // table from the same order, so neither side may sort or skip entries alone.
        for (const PurchaseRecord& p : runs[i].Purchases)
        {
            ++n;
            const std::uint32_t before = p.MoneyBefore;
            html += fmt::format(
                "<g><title>{} {}: {} for {}</title><circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"5\" "
                "fill=\"white\" stroke=\"{}\" stroke-width=\"2\"/></g>\n",
                Clock(p.Time), Escape(runs[i].Label), Escape(p.What), p.Price, x(p.Time), y(before), colour);
            // Numbers are drawn for a single run only, since those of several runs would mix in
            // one plot. With more runs the title element of each marker tells what was bought.
            if (runs.size() == 1)
                html += fmt::format(
                    "<text x=\"{:.1f}\" y=\"{:.1f}\" class=\"mark\" text-anchor=\"middle\">{}</text>\n",
                    x(p.Time), y(before) - 9.0f, n);
        }
    }
    html += "</svg>\n";
}

// The share as a whole percentage, 30 of 120 giving "25%", or a dash when there is no time to
// divide by.
std::string Percent(float part, float whole)
{
    return whole > 0.0f ? fmt::format("{:.0f}%", 100.0f * part / whole) : "-";
}

} // namespace

// Returns the first record with exactly this name. Null means the run has no such record, which
// differs from a record whose Time is unset. The pointer leads into Milestones and is good only
// until that vector changes.
const MilestoneRecord* RunReport::FindMilestone(const std::string& name) const
{
    for (const MilestoneRecord& m : Milestones)
        if (m.Name == name)
            return &m;
    return nullptr;
}

// Keys appear in the order they are assigned here, because ordered_json keeps insertion order.
// Renaming one also means changing ParseReportJson, which throws internally on a missing required
// key. Strings must be valid UTF-8, or dump throws.
std::string ReportJson(const RunReport& r)
{
    ordered_json j;
    j["label"] = r.Label;
    j["seed"] = r.Seed;
    // Round would turn a frame of 1/60 s into 0.02; this keeps 0.016667.
    j["dt"] = std::round(double(r.Dt) * 1e6) / 1e6; // frame times are short: six places
    j["playedSeconds"] = Round(r.PlayedSeconds);
    j["outcome"] = r.Outcome;
    j["message"] = r.Message;
    j["finalMoney"] = r.FinalMoney;
    // ordered_json stores its members in a vector, so this reference may dangle once another key
    // is added to j. Each array is therefore filled completely before the next key is assigned.
    ordered_json& milestones = j["milestones"] = ordered_json::array();
    for (const MilestoneRecord& m : r.Milestones)
    {
        ordered_json e;
        e["name"] = m.Name;
        // An unreached milestone keeps its key with a null value, which the reader relies on; only
        // the note is left out when there is none.
        e["seconds"] = m.Time ? ordered_json(Round(*m.Time)) : ordered_json(nullptr);
        if (!m.Note.empty())
            e["note"] = m.Note;
        milestones.push_back(e);
    }
    ordered_json& purchases = j["purchases"] = ordered_json::array();
    for (const PurchaseRecord& p : r.Purchases)
        purchases.push_back({{"seconds", Round(p.Time)},
                             {"what", p.What},
                             {"price", p.Price},
                             {"moneyBefore", p.MoneyBefore}});
    ordered_json& money = j["money"] = ordered_json::array();
    // A sample is a bare pair, [seconds, money], instead of an object with keys, as there can be
    // many of them. The reader takes them by index, so their order matters.
    for (const MoneySample& m : r.Money)
        money.push_back({Round(m.Time), m.Money});
    ordered_json& income = j["incomePerFacility"] = ordered_json::array();
    for (const FacilityIncome& f : r.Income)
        income.push_back({{"facility", f.Name},
                          {"since", Round(f.Since)},
                          {"earned", f.Earned},
                          {"perMinute", Round(f.PerMinute)}});
    ordered_json& idle = j["idle"] = ordered_json::array();
    for (const IdleRecord& i : r.Idle)
        idle.push_back(
            {{"name", i.Name}, {"observedSeconds", Round(i.Observed)}, {"idleSeconds", Round(i.Idle)}});
    j["sessions"] = r.Sessions;
    j["offlineIncome"] = r.OfflineIncome;
    ordered_json& offline = j["offline"] = ordered_json::array();
    for (const OfflineRecord& o : r.Offline)
        offline.push_back(
            {{"seconds", Round(o.Time)}, {"awayMinutes", Round(o.AwayMinutes)}, {"earned", o.Earned}});
    return j.dump(2) + "\n";
}

// Use `out` only when this returns true. Text that is not JSON leaves it untouched, but a missing
// key or wrong type further on leaves it reset and partly filled. `error` is written only on
// failure.
bool ParseReportJson(const std::string& text, RunReport& out, std::string& error)
{
    try
    {
        const nlohmann::json j = nlohmann::json::parse(text);
        // Clears whatever the caller's report held, as the lists below are appended to.
        out = RunReport();
        out.Label = j.at("label").get<std::string>();
        out.Seed = j.at("seed").get<std::uint64_t>();
        out.Dt = j.at("dt").get<float>();
        out.PlayedSeconds = j.at("playedSeconds").get<float>();
        out.Outcome = j.at("outcome").get<std::string>();
        out.Message = j.at("message").get<std::string>();
        out.FinalMoney = j.at("finalMoney").get<std::uint32_t>();
        for (const auto& m : j.at("milestones"))
        {
            MilestoneRecord rec{m.at("name").get<std::string>(), std::nullopt,
                                m.value("note", std::string())};
            if (!m.at("seconds").is_null())
                rec.Time = m.at("seconds").get<float>();
            out.Milestones.push_back(rec);
        }
        // The records here and below are filled by position, so the values must follow the field
        // order of their structs. Swapping Price and MoneyBefore would still compile.
        for (const auto& p : j.at("purchases"))
            out.Purchases.push_back({p.at("seconds").get<float>(), p.at("what").get<std::string>(),
                                     p.at("price").get<std::uint32_t>(),
                                     p.at("moneyBefore").get<std::uint32_t>()});
        for (const auto& m : j.at("money"))
            out.Money.push_back({m.at(0).get<float>(), m.at(1).get<std::uint32_t>()});
        for (const auto& f : j.at("incomePerFacility"))
            out.Income.push_back({f.at("facility").get<std::string>(), f.at("since").get<float>(),
                                  f.at("earned").get<std::uint32_t>(), f.at("perMinute").get<float>()});
        for (const auto& i : j.at("idle"))
            out.Idle.push_back({i.at("name").get<std::string>(), i.at("observedSeconds").get<float>(),
                                i.at("idleSeconds").get<float>()});
        // Reports written before sessions were played have none of these: one sitting, nothing away.
        out.Sessions = j.value("sessions", 1);
        out.OfflineIncome = j.value("offlineIncome", 0u);
        if (j.contains("offline"))
            for (const auto& o : j.at("offline"))
                out.Offline.push_back({o.at("seconds").get<float>(), o.at("awayMinutes").get<float>(),
                                       o.at("earned").get<std::uint32_t>()});
        return true;
    }
    catch (const nlohmann::json::exception& e)
    {
        // Syntax errors, missing keys and wrong types all derive from this one exception type, so
        // a single handler covers the whole read.
        error = e.what();
        return false;
    }
}

// Works for any number of runs, but some parts depend on it: purchase numbers need exactly one run
// and the difference column exactly two.
std::string ReportHtml(const std::vector<RunReport>& runs)
{
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<title>Tidewood economy report</title>\n<style>\n"
        "body{font-family:'DejaVu Sans',Verdana,sans-serif;margin:24px 32px;color:#222;background:#fff}\n"
        "h1{font-size:26px;margin:0 0 6px} h2{font-size:19px;margin:26px 0 8px;border-bottom:2px solid #ddd;"
        "padding-bottom:4px}\n"
        ".runs{display:flex;gap:16px;flex-wrap:wrap}.run{border-left:6px solid;padding:6px "
        "12px;background:#f6f7f9}\n"
        ".run b{font-size:16px}.ok{color:#2e7d32;font-weight:bold}.bad{color:#c62828;font-weight:bold}"
        ".warn{color:#a15c00;font-weight:bold}\n"
        ".stall{background:#fdecea;border:1px solid #c62828;padding:8px 12px;margin:10px 0}\n"
        "table{border-collapse:collapse;font-size:14px}td,th{padding:4px 10px;border-bottom:1px solid "
        "#e3e3e3;"
        "text-align:left}\nth{background:#f0f2f5}td.n{text-align:right;font-variant-numeric:tabular-nums}\n"
        ".missing{color:#999}.later{color:#c62828}.sooner{color:#2e7d32}\n"
        ".grid{stroke:#e6e6e6;stroke-width:1}.axis{font-size:13px;fill:#555}.mark{font-size:11px;fill:#333}\n"
        ".bar{display:inline-block;height:10px;background:#d9631e;vertical-align:middle}\n"
        ".cols{display:flex;gap:32px;flex-wrap:wrap}\n"
        "</style></head><body>\n<h1>Tidewood economy report</h1>\n<div class=\"runs\">\n";
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const RunReport& r = runs[i];
        // Any outcome other than the two named here, such as "out of time", gets the warning
        // colour.
        const char* cls = r.Outcome == "finished" ? "ok" : r.Outcome == "stalled" ? "bad" : "warn";
        html += fmt::format(
            "<div class=\"run\" style=\"border-color:{}\"><b>{}</b><br>seed {}, frame {:.4f} s<br>"
            "<span class=\"{}\">{}</span> after {} of game time, {} in the wallet</div>\n",
            RunColours[i % 4], Escape(r.Label), r.Seed, r.Dt, cls, Escape(r.Outcome), Clock(r.PlayedSeconds),
            r.FinalMoney);
    }
    html += "</div>\n";
    for (const RunReport& r : runs)
        if (!r.Message.empty())
            html += fmt::format("<div class=\"{}\"><b>{}:</b> {}</div>\n",
                                r.Outcome == "stalled" ? "stall" : "", Escape(r.Label), Escape(r.Message));

    html += "<h2>Money in the wallet over time";
    html += runs.size() == 1 ? ", purchases marked</h2>\n" : ", purchases marked (hover for what)</h2>\n";
    MoneyPlot(html, runs);

    // Milestones: the first run's order, then any the others add.
    std::vector<std::string> names;
    // Collects the union of names without duplicates: a run with A, B and another with B, C give
    // the rows A, B, C.
    for (const RunReport& r : runs)
        for (const MilestoneRecord& m : r.Milestones)
            if (std::find(names.begin(), names.end(), m.Name) == names.end())
                names.push_back(m.Name);
    html += "<div class=\"cols\"><div><h2>Time to each milestone (game "
            "min:s)</h2>\n<table><tr><th>milestone</th>";
    for (std::size_t i = 0; i < runs.size(); ++i)
        html += fmt::format("<th style=\"color:{}\">{}</th>", RunColours[i % 4], Escape(runs[i].Label));
    if (runs.size() == 2)
        html += "<th>difference</th>";
    html += "</tr>\n";
    for (const std::string& name : names)
    {
        std::string number;
        // Links a row to its marker in the plot. The milestone's name must be exactly "bought: "
        // followed by the purchase's What; if several purchases match, the last one's number
        // stands.
        if (runs.size() == 1)
            for (std::size_t p = 0; p < runs[0].Purchases.size(); ++p)
                if ("bought: " + runs[0].Purchases[p].What == name)
                    number = fmt::format(" <span class=\"mark\">#{}</span>", p + 1);
        html += fmt::format("<tr><td>{}{}</td>", Escape(name), number);
        // One entry per run, in the order of runs and null where the run lacks the milestone, so
        // the difference below can index it by run.
        std::vector<const MilestoneRecord*> found;
        for (const RunReport& r : runs)
        {
            const MilestoneRecord* m = r.FindMilestone(name);
            found.push_back(m);
            if (m && m->Time)
                html += fmt::format("<td class=\"n\">{}</td>", Clock(*m->Time));
            else
                html += fmt::format("<td class=\"missing\">{}</td>",
                                    m && !m->Note.empty() ? Escape(m->Note) : "not reached");
        }
        // Must be the same condition as for the header cell above, or the rows and the header
        // differ in width.
        if (runs.size() == 2)
        {
            if (found[0] && found[1] && found[0]->Time && found[1]->Time)
            {
                // Second run minus first: 270 s against 300 s gives -30, shown as "-0:30" and
                // marked sooner. A gap under half a second would read 0:00, so it gets neither
                // sign nor colour.
                const float d = *found[1]->Time - *found[0]->Time;
                const char* cls = d > 0.5f ? "later" : d < -0.5f ? "sooner" : "";
                html += fmt::format("<td class=\"n {}\">{}{}</td>", cls,
                                    d > 0.5f    ? "+"
                                    : d < -0.5f ? "-"
                                                : "",
                                    Clock(std::fabs(d)));
            }
            else
                html += "<td class=\"missing\">-</td>";
        }
        html += "</tr>\n";
    }
    html += "</table></div>\n";

    // Each run gets a column of its own beside the milestones, holding its income, its idle times
    // and, if it had breaks, its time away.
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const RunReport& r = runs[i];
        html +=
            fmt::format("<div><h2 style=\"color:{}\">Income per facility: {}</h2>\n<table><tr><th>facility"
                        "</th><th>built at</th><th>earned</th><th>per minute</th></tr>\n",
                        RunColours[i % 4], Escape(r.Label));
        for (const FacilityIncome& f : r.Income)
            html += fmt::format(
                "<tr><td>{}</td><td class=\"n\">{}</td><td class=\"n\">{}</td><td class=\"n\">{:.1f}"
                "</td></tr>\n",
                Escape(f.Name), Clock(f.Since), f.Earned, f.PerMinute);
        html += "</table>\n";
        html +=
            fmt::format("<h2 style=\"color:{}\">Idle time: {}</h2>\n<table><tr><th>who</th><th>there for</th>"
                        "<th>idle</th><th></th></tr>\n",
                        RunColours[i % 4], Escape(r.Label));
        for (const IdleRecord& idle : r.Idle)
        {
            // Guards against something that was never observed. The bar is 120 pixels wide at full
            // idleness, so 30 s idle out of 120 s draws 30 pixels next to "25%".
            const float share = idle.Observed > 0.0f ? idle.Idle / idle.Observed : 0.0f;
            html += fmt::format("<tr><td>{}</td><td class=\"n\">{}</td><td class=\"n\">{} ({})</td>"
                                "<td><span class=\"bar\" style=\"width:{:.0f}px\"></span></td></tr>\n",
                                Escape(idle.Name), Clock(idle.Observed), Clock(idle.Idle),
                                Percent(idle.Idle, idle.Observed), 120.0f * share);
        }
        html += "</table>\n";
        // A run of one sitting has no breaks, so the table is left out. Reports without a session
        // count are read as 1 and land here too.
        if (r.Sessions > 1)
        {
            html +=
                fmt::format("<h2 style=\"color:{}\">Away between {} sessions: {}</h2>\n<table><tr><th>after"
                            "</th><th>away</th><th>the helpers earned</th></tr>\n",
                            RunColours[i % 4], r.Sessions, Escape(r.Label));
            for (const OfflineRecord& o : r.Offline)
                html +=
                    fmt::format("<tr><td class=\"n\">{}</td><td class=\"n\">{:.0f} min</td><td class=\"n\">{}"
                                "</td></tr>\n",
                                Clock(o.Time), o.AwayMinutes, o.Earned);
            // The total is the run's own OfflineIncome and is not summed from the rows above.
            html += fmt::format("<tr><td colspan=\"2\">in all</td><td class=\"n\">{}</td></tr></table>\n",
                                r.OfflineIncome);
        }
        html += "</div>\n";
    }
    html += "</div>\n<p class=\"missing\">Idle: a station whose pile is full, a hired helper waiting for "
            "something to carry. Income: banknotes laid on the facility's pile.</p>\n</body></html>\n";
    return html;
}

} // namespace game::autoplay
