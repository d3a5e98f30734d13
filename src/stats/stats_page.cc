/*
 * Builds the statistics page as one HTML string and puts it in place of the old file. StatsPage
 * takes today's figures and the last calls from the run's counters, and the daily charts and
 * monthly totals from the recorded history, which it cuts off at the day before the current date.
 * Each section helper returns finished markup, so escaping happens where plain text enters and
 * must not be repeated further out. The counter keys tie the parts together: they form the colour
 * classes of the style sheet and the ids of today's figures.
 */
#include "stats/stats_page.h"

#include "core/replaced_file.h"
#include "core/text.h"
#include "platform/env.h"
#include "stats/history_summary.h"
#include "stats/html_text.h"
#include "stats/svg_bar_chart.h"

namespace stats {

namespace {

// The chart titles and the months heading spell out 30 and 12 as text, so a change here needs the
// same change there.
constexpr int kDaysShown = 30;
constexpr int kMonthsShown = 12;
// Counted back from the newest day, not forward from the oldest.
constexpr int kDayLabelEvery = 5;

// Goes into the page as it stands, unescaped. The s- rules must match the counter keys, or a
// legend square loses its colour. On narrow screens the month table hides its header and shows
// each cell's data-label instead, so the cells have to carry that attribute.
constexpr const char* kStyle = R"(
:root{color-scheme:light;--ink:#1d2330;--muted:#5b6475;--line:#d8dde6;--paper:#fff;--band:#f3f5f9}
*{box-sizing:border-box}
body{margin:0;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:var(--ink);background:var(--band)}
header,main,footer{max-width:56rem;margin:0 auto;padding:0 1rem}
header{padding-top:1.25rem}
h1{font-size:1.6rem;margin:0 0 .25rem}
h2{font-size:1.15rem;margin:0 0 .75rem}
section{background:var(--paper);border:1px solid var(--line);border-radius:.5rem;padding:1rem;margin:1rem 0}
.muted,footer{color:var(--muted);font-size:.9rem}
footer{padding-bottom:1.5rem}
.figures{list-style:none;display:grid;grid-template-columns:repeat(auto-fill,minmax(9rem,1fr));gap:.5rem;margin:0;padding:0}
.figures li{background:var(--band);border-radius:.375rem;padding:.5rem .75rem}
.figures span{display:block;font-size:.85rem;color:var(--muted)}
.figures strong{font-size:1.35rem;font-variant-numeric:tabular-nums}
.calls dt{font-weight:600;margin-top:.5rem}
.calls dd{margin:0;overflow-wrap:anywhere}
.chart{display:block;width:100%;height:auto}
.chart text{font-size:11px;fill:var(--muted)}
.chart line{stroke:var(--line);stroke-width:1}
.chart .axis line{stroke:var(--muted)}
.legend{list-style:none;display:flex;flex-wrap:wrap;gap:.25rem 1rem;padding:0;margin:.5rem 0 0;font-size:.9rem}
.legend span{margin-right:.3rem}
.s-calls_in{fill:#2f6fb5;color:#2f6fb5}
.s-calls_out{fill:#e08a1e;color:#e08a1e}
.s-bbs_calls{fill:#3a9b5b;color:#3a9b5b}
.s-kbytes_received{fill:#6b4fb8;color:#6b4fb8}
.s-kbytes_sent{fill:#c4476a;color:#c4476a}
.table-wrap{overflow-x:auto}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums;font-size:.9rem}
th,td{padding:.3rem .5rem;border-bottom:1px solid var(--line);text-align:right}
td{white-space:nowrap}
th{vertical-align:bottom}
th:first-child,td:first-child{text-align:left}
@media (max-width:40rem){
.chart text{font-size:22px}
#month-table thead{display:none}
#month-table tr{display:block;padding:.4rem 0;border-bottom:1px solid var(--line)}
#month-table td{display:flex;justify-content:space-between;border:0;padding:.1rem .25rem}
#month-table td::before{content:attr(data-label);color:var(--muted)}
}
)";

// The order of the list becomes the order of the series. Pick must get the same list, so that
// value n of a group belongs to series n.
std::vector<ChartSeries> SeriesOf(std::initializer_list<DayCounter> counters) {
  std::vector<ChartSeries> series;
  for (const DayCounter counter : counters) {
    series.push_back({kCounterColumns[counter].key, kCounterColumns[counter].label});
  }
  return series;
}

// Takes the values in the order of the list, not in the order in which the counters are stored.
std::vector<std::int64_t> Pick(const Counts& values, std::initializer_list<DayCounter> counters) {
  std::vector<std::int64_t> picked;
  for (const DayCounter counter : counters) picked.push_back(values[counter]);
  return picked;
}

// Makes one group per slot, with or without a record, so the days keep their even spacing along
// the axis.
BarChart DailyChart(const std::string& id, const std::string& title,
                    const std::vector<DaySlot>& slots, std::initializer_list<DayCounter> counters) {
  BarChart chart{id, title, SeriesOf(counters), {}};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const DaySlot& slot = slots[i];
    // The newest day is always labelled: with 30 slots the labels fall on indexes 29, 24, 19, 14,
    // 9 and 4. The subtraction is unsigned but cannot wrap, as i stays below the size.
    const bool labelled = (slots.size() - 1 - i) % kDayLabelEvery == 0;
    const std::string iso = IsoDate(slot.date);
    // Dropping five characters leaves month and day: 2024-03-09 is labelled 03-09. The group still
    // carries the full date.
    ChartGroup group{iso, labelled ? iso.substr(5) : "", std::nullopt};
    // A day without a record keeps its values unset, which sets it apart from a recorded day whose
    // counters were all zero.
    if (slot.values) group.values = Pick(*slot.values, counters);
    chart.groups.push_back(std::move(group));
  }
  return chart;
}

// The square is hidden from screen readers because the label beside it says the same. The key goes
// into the class name unescaped, so it has to be a plain word.
std::string Legend(const std::vector<ChartSeries>& series) {
  std::string html = "<ul class=\"legend\">";
  for (const ChartSeries& s : series) {
    html += "<li><span class=\"s-" + s.key + "\" aria-hidden=\"true\">&#9632;</span>" +
            HtmlEscaped(s.label) + "</li>";
  }
  return html + "</ul>\n";
}

// Heading and note are escaped here, so callers pass them as plain text. The section id is
// inserted as given.
std::string ChartSection(const std::string& sectionId, const std::string& heading,
                         const BarChart& chart, const std::string& note) {
  return "<section id=\"" + sectionId + "\">\n<h2>" + HtmlEscaped(heading) + "</h2>\n" +
         SvgBarChart(chart) + Legend(chart.series) + "<p class=\"muted\">" + HtmlEscaped(note) +
         "</p>\n</section>\n";
}

// One index serves both the counter's column and its value, so the two must stay in the same
// order.
std::string TodaySection(const RunState& state) {
  const Counts today = CountsOf(state.DailyTotals.Today);
  std::string html = "<section id=\"today\">\n<h2>Today so far</h2>\n<ul class=\"figures\">\n";
  for (std::size_t i = 0; i < kCounterCount; ++i) {
    html += "<li><span>" + HtmlEscaped(kCounterColumns[i].label) + "</span><strong id=\"today-" +
            kCounterColumns[i].key + "\">" + std::to_string(today[i]) + "</strong></li>\n";
  }
  return html + "</ul>\n</section>\n";
}

// The result is markup, with an entity for the dash, so it must be inserted without further
// escaping. When just one of the two names is known it stands alone, without the dash.
std::string CallText(const std::string& name, const std::string& system) {
  if (name.empty() && system.empty()) return "none recorded";
  if (system.empty()) return HtmlText(name);
  if (name.empty()) return HtmlText(system);
  return HtmlText(name) + " &ndash; " + HtmlText(system);
}

std::string LastCallsSection(const LastCallRecord& node) {
  return "<section id=\"last-calls\">\n<h2>Last calls</h2>\n<dl class=\"calls\">\n"
         "<dt>Last call received was from</dt><dd id=\"last-in\">" +
         CallText(node.InName, node.InSystem) +
         "</dd>\n<dt>Last call made was to</dt><dd id=\"last-out\">" +
         CallText(node.OutName, node.OutSystem) + "</dd>\n</dl>\n</section>\n";
}

// The days the month has.
int DaysIn(const MonthTotal& month) {
  const CalendarDate first{month.year, month.month, 1};
  // December has no month 13 to go to, so its next month is January of the following year.
  const CalendarDate next = month.month == 12 ? CalendarDate{month.year + 1, 1, 1}
                                              : CalendarDate{month.year, month.month + 1, 1};
  // No month is shorter than 28 days, so the count starts there and grows until it lands on the
  // next first. For February 2024, 28 days lead to the 29th and 29 days to 1 March, giving 29;
  // leap years need no rule of their own here.
  int days = 28;
  while (AddDays(first, days) != next) ++days;
  return days;
}

// Short enough for twelve to stand apart on a phone; a month with fewer
// days recorded than it has is marked, as its totals are not a whole month's.
std::string MonthLabel(const MonthTotal& month) {
  // A March with 30 days recorded gets the star, as 30 is less than 31; with all 31 it does not.
  return core::MonthAbbrev(month.month) + (month.daysRecorded < DaysIn(month) ? "*" : "");
}

// The chart shows the three call counters, while the table below it lists every counter column.
std::string MonthsSection(const std::vector<MonthTotal>& months) {
  // One list feeds both the series and the values, which keeps them in step.
  const std::initializer_list<DayCounter> kShown = {kCallsIn, kCallsOut, kBbsCalls};
  BarChart chart{"chart-months", "Calls per month, last 12 months", SeriesOf(kShown), {}};
  for (const MonthTotal& month : months) {
    chart.groups.push_back({IsoMonth(month), MonthLabel(month), Pick(month.values, kShown)});
  }
  std::string html = "<section id=\"months\">\n<h2>Monthly totals, last 12 months</h2>\n";
  // With no months there is nothing to draw, so the section is closed here, before the chart, the
  // star note and the table.
  if (months.empty()) return html + "<p class=\"muted\">No day recorded yet.</p>\n</section>\n";
  html += SvgBarChart(chart) + Legend(chart.series);
  html +=
      "<p class=\"muted\" id=\"partial-months\">* fewer days recorded than the month has: its "
      "totals are not a whole month's (the table gives the days).</p>\n";
  html +=
      "<div class=\"table-wrap\"><table id=\"month-table\">\n<thead><tr><th>Month</th>"
      "<th>Days</th>";
  for (const CounterColumn& column : kCounterColumns) {
    html += "<th>" + HtmlEscaped(column.label) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const MonthTotal& month : months) {
    html += "<tr data-month=\"" + IsoMonth(month) + "\"><td data-label=\"Month\">" +
            IsoMonth(month) + "</td><td data-label=\"Days\">" + std::to_string(month.daysRecorded) +
            "</td>";
    // Cells follow the order of the header cells above, and each repeats its column's label for
    // the narrow layout, where the header is hidden.
    for (std::size_t i = 0; i < kCounterCount; ++i) {
      html += "<td data-label=\"" + HtmlEscaped(kCounterColumns[i].label) + "\">" +
              std::to_string(month.values[i]) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table></div>\n</section>\n";
}

// HH:MM of the clock: the page is made again on every run.
std::string MadeAt() {
  // The clock is read once, so hour and minute belong to the same moment. Padding turns 9 and 5
  // into 09:05.
  const platform::LocalDateTime now = platform::CurrentEnv().Now();
  return core::PadLeft(core::LongToStr(now.hour), '0', 2) + ":" +
         core::PadLeft(core::LongToStr(now.minute), '0', 2);
}

}  // namespace

std::string StatsPage(const RunState& state) {
  const CalendarDate last = AddDays(Today(), -1);
  // Both daily charts are drawn from these same slots, so they cover the same days.
  const std::vector<DaySlot> days = LastDays(state.History, last, kDaysShown);
  // Already markup when it is set, and used as it is in both the title and the heading.
  const std::string bbsName = state.Config.BbsName.empty() ? "BBS" : HtmlText(state.Config.BbsName);
  const std::string dayNote = "The " + std::to_string(kDaysShown) + " days up to " + IsoDate(last) +
                              "; a day without a record has no bars.";

  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      bbsName + " statistics</title>\n<style>" + kStyle +
      "</style>\n</head>\n<body>\n<header>\n<h1>" + bbsName +
      " statistics</h1>\n<p class=\"muted\" id=\"made\">" + HtmlEscaped(core::LongDateText()) +
      ", made at " + MadeAt() + "</p>\n</header>\n<main>\n";
  html += TodaySection(state);
  html += LastCallsSection(state.NodeLastCall);
  html += ChartSection("calls", "Calls per day",
                       DailyChart("chart-calls", "Calls per day, last 30 days", days,
                                  {kCallsIn, kCallsOut, kBbsCalls}),
                       dayNote);
  html += ChartSection("kbytes", "K-bytes per day",
                       DailyChart("chart-kbytes", "K-bytes per day, last 30 days", days,
                                  {kKbytesReceived, kKbytesSent}),
                       dayNote);
  html += MonthsSection(LastMonths(state.History, last, kMonthsShown));
  html += "</main>\n<footer>Made by Brevlin " + HtmlEscaped(state.Version) +
          " from the mailer's counters.</footer>\n</body>\n</html>\n";
  return html;
}

// The page is complete in memory before the replacement starts, so a failure while building it
// leaves the existing file as it was.
void WriteStatsPage(const std::string& file, const RunState& state) {
  core::ReplaceFileContent(file, StatsPage(state));
}

}  // namespace stats
