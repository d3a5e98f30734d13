/*
 * Builds the chart as one string, front to back. The highest recorded value picks the scale, the
 * scale fixes how a value becomes a height, and grid lines, bars and labels are all placed from
 * the same margins.
 */
#include "stats/svg_bar_chart.h"

#include <algorithm>
#include <cstdio>

#include "stats/html_text.h"

namespace stats {

namespace {

constexpr double kWidth = 640;
constexpr double kHeight = 240;
constexpr double kLeft = 60;
constexpr double kRight = 22;
constexpr double kTop = 10;
constexpr double kBottom = 30;
// Intervals between grid lines; the loop over them draws five lines, counting the one at zero.
constexpr int kSteps = 4;

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// Tries the steps 1, 2, 5, 10, 20 and so on, and takes the first that reaches the value in four.
// For 37 the tops 4, 8 and 20 fall short and step 10 gives 40. Zero counts as 1, so the top is
// never zero and can be divided by.
ChartScale ScaleFor(std::int64_t highest) {
  const std::int64_t wanted = std::max<std::int64_t>(highest, 1);
  for (std::int64_t power = 1;; power *= 10) {
    for (const std::int64_t factor : {1, 2, 5}) {
      const std::int64_t step = factor * power;
      if (step * kSteps >= wanted) return {step, step * kSteps};
    }
  }
}

std::string SvgBarChart(const BarChart& chart) {
  std::int64_t highest = 0;
  for (const ChartGroup& group : chart.groups) {
    if (!group.values) continue;
    for (const std::int64_t value : *group.values) highest = std::max(highest, value);
  }
  const ChartScale scale = ScaleFor(highest);
  const double plotWidth = kWidth - kLeft - kRight;
  const double plotHeight = kHeight - kTop - kBottom;
  const double baseline = kTop + plotHeight;
  // In SVG y grows downwards, so a larger value gets a smaller y. With a top of 40 the value 10
  // lies at 210 - 200 * 10 / 40 = 160; a negative value is drawn on the baseline.
  auto yOf = [&](std::int64_t value) {
    const std::int64_t shown = std::max<std::int64_t>(value, 0);
    return baseline - plotHeight * static_cast<double>(shown) / static_cast<double>(scale.top);
  };

  std::string svg = "<svg class=\"chart\" id=\"" + chart.id + "\" viewBox=\"0 0 " + Num(kWidth) +
                    " " + Num(kHeight) + "\" role=\"img\" aria-label=\"" +
                    HtmlEscaped(chart.title) + "\">\n<title>" + HtmlEscaped(chart.title) +
                    "</title>\n<g class=\"scale\">\n";
  for (int step = 0; step <= kSteps; ++step) {
    const std::int64_t value = scale.step * step;
    const std::string y = Num(yOf(value));
    svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + y + "\" x2=\"" + Num(kWidth - kRight) +
           "\" y2=\"" + y + "\"/><text x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(yOf(value) + 5) +
           "\" text-anchor=\"end\">" + std::to_string(value) + "</text>\n";
  }
  svg += "</g>\n<g class=\"bars\">\n";

  // The minimum of 1 keeps an empty chart from dividing by zero. Thirty groups get 18.6 of the 558
  // units each; with two series a bar is 7.44 wide.
  const double groupWidth =
      plotWidth / static_cast<double>(std::max<std::size_t>(chart.groups.size(), 1));
  const double barWidth =
      groupWidth * 0.8 / static_cast<double>(std::max<std::size_t>(chart.series.size(), 1));
  // Gathered apart from the bars, since the labels go into the axis group that follows them.
  std::string labels;
  for (std::size_t g = 0; g < chart.groups.size(); ++g) {
    const ChartGroup& group = chart.groups[g];
    const double groupX = kLeft + groupWidth * static_cast<double>(g);
    if (!group.axisLabel.empty()) {
      labels += "<text x=\"" + Num(groupX + groupWidth / 2) + "\" y=\"" + Num(kHeight - 9) +
                "\" text-anchor=\"middle\">" + HtmlEscaped(group.axisLabel) + "</text>\n";
    }
    // The label has been added by now, so a day without a record keeps its place on the axis.
    if (!group.values) continue;
    for (std::size_t s = 0; s < chart.series.size() && s < group.values->size(); ++s) {
      const std::int64_t value = (*group.values)[s];
      const double x = groupX + groupWidth * 0.1 + barWidth * static_cast<double>(s);
      const double y = yOf(value);
      const ChartSeries& series = chart.series[s];
      svg += "<rect class=\"s-" + series.key + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
             "\" width=\"" + Num(barWidth) + "\" height=\"" + Num(baseline - y) +
             "\" data-series=\"" + series.key + "\" data-group=\"" + HtmlEscaped(group.key) +
             "\" data-value=\"" + std::to_string(value) + "\"><title>" + HtmlEscaped(group.key) +
             " " + HtmlEscaped(series.label) + ": " + std::to_string(value) + "</title></rect>\n";
    }
  }
  svg += "</g>\n<g class=\"axis\">\n" + labels + "<line x1=\"" + Num(kLeft) + "\" y1=\"" +
         Num(baseline) + "\" x2=\"" + Num(kWidth - kRight) + "\" y2=\"" + Num(baseline) +
         "\"/>\n</g>\n</svg>\n";
  return svg;
}

}  // namespace stats
