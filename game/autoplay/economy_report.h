#pragma once
// The economy report of an autoplay run: when each milestone came, the money over time with the
// purchases on it, what each facility earned per minute, and how long stations and helpers stood
// idle. Written as JSON (for scripts) and as one self-contained HTML page (inline CSS and SVG, no
// script) that shows one run, or two side by side to compare tunings.
//
// Every figure is game time, never wall time, so the same content and seed give the same bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game::autoplay
{

struct MilestoneRecord
{
    std::string Name;
    std::optional<float> Time; ///< game seconds from the start; none: not reached
    std::string Note;          ///< why it was not reached when that is known ("not in this content")
};

struct PurchaseRecord
{
    float Time = 0.0f;
    std::string What; ///< "player speed 2": the thing and the level it reached, counting from 1
    std::uint32_t Price = 0;
    std::uint32_t MoneyBefore = 0; ///< in the wallet just before
};

struct MoneySample
{
    float Time = 0.0f;
    std::uint32_t Money = 0; ///< in the wallet
};

struct FacilityIncome
{
    std::string Name;   ///< the plot it stands on and its kind: "HouseSite (house, Forest)"
    float Since = 0.0f; ///< when it was first built
    std::uint32_t Earned = 0;
    float PerMinute = 0.0f; ///< earned over the minutes since it was built
};

struct IdleRecord
{
    std::string Name;      ///< "Woodcutter (station)", "Helper (helper, Forest)"
    float Observed = 0.0f; ///< seconds it was there to work (a station shown, a helper hired)
    float Idle = 0.0f;     ///< of those, seconds with nothing to do (a full pile, a helper waiting)
};

/// One break between two sessions (--sessions) and what the helpers earned in it.
struct OfflineRecord
{
    float Time = 0.0f;        ///< game seconds played when the break began
    float AwayMinutes = 0.0f; ///< the break, wall-clock minutes
    std::uint32_t Earned = 0; ///< collected from the welcome back after it
};

struct RunReport
{
    std::string Label; ///< what was played: the content folder, or "shipped"
    std::uint64_t Seed = 0;
    float Dt = 0.0f; ///< seconds per frame
    float PlayedSeconds = 0.0f;
    std::string Outcome; ///< "finished", "out of time" or "stalled"
    std::string Message; ///< the stall's message, or what was left when time ran out
    std::uint32_t FinalMoney = 0;
    std::vector<MilestoneRecord> Milestones;
    std::vector<PurchaseRecord> Purchases;
    std::vector<MoneySample> Money;
    std::vector<FacilityIncome> Income;
    std::vector<IdleRecord> Idle;
    int Sessions = 1;                   ///< sessions played (1: one sitting)
    std::uint32_t OfflineIncome = 0;    ///< collected from time away, over the whole run
    std::vector<OfflineRecord> Offline; ///< one per break

    const MilestoneRecord* FindMilestone(const std::string& name) const;
};

std::string ReportJson(const RunReport& report);
/// Reads what ReportJson wrote; false with `error` naming what is wrong.
bool ParseReportJson(const std::string& text, RunReport& out, std::string& error);
/// One page: a single run, or runs side by side (their milestones in one table, their money
/// lines in one plot).
std::string ReportHtml(const std::vector<RunReport>& runs);

} // namespace game::autoplay
