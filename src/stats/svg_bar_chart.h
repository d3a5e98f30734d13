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
  std::string key;    // CSS class "s-KEY" gives its colour
  std::string label;  // as a person reads it
};

struct ChartGroup {
  std::string key;        // the day or month, "2026-12-20"
  std::string axisLabel;  // shown under the group; empty shows none
  // One value per series; none when nothing was recorded (no bars).
  std::optional<std::vector<std::int64_t>> values;
};

struct BarChart {
  std::string id;     // the SVG element's id
  std::string title;  // the SVG's own title, for screen readers
  std::vector<ChartSeries> series;
  std::vector<ChartGroup> groups;
};

std::string SvgBarChart(const BarChart& chart);

// The top of the scale and its step: four steps of 1, 2 or 5 times a power
// of ten that reach `highest` (at least 1).
struct ChartScale {
  std::int64_t step = 1;
  std::int64_t top = 4;
};
ChartScale ScaleFor(std::int64_t highest);

}  // namespace stats
