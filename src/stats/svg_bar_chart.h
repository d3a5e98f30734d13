// A bar chart as inline SVG for the statistics page: groups of bars along
// the bottom (one group per day or month), one bar per series in each group,
// a scale with grid lines at the left. Every bar carries its series, its
// group and its value as data attributes and a title, so a reader hovering
// it (or a tool reading the page) gets the number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stats {

struct ChartSeries {
  std::string Key;    // CSS class "s-KEY" gives its colour
  std::string Label;  // as a person reads it
};

struct ChartGroup {
  std::string Key;        // the day or month, "2026-12-20"
  std::string AxisLabel;  // shown under the group; empty shows none
  // One value per series; none when nothing was recorded (no bars).
  std::optional<std::vector<std::int64_t>> Values;
};

struct BarChart {
  std::string Id;     // the SVG element's id
  std::string Title;  // the SVG's own title, for screen readers
  std::vector<ChartSeries> Series;
  std::vector<ChartGroup> Groups;
};

std::string SvgBarChart(const BarChart& chart);

// The top of the scale and its step: four steps of 1, 2 or 5 times a power
// of ten that reach `highest` (at least 1).
struct ChartScale {
  std::int64_t Step = 1;
  std::int64_t Top = 4;
};
ChartScale ScaleFor(std::int64_t highest);

}  // namespace stats
