/*
 * Reads the picks and dates typed on the command line and decides whether a message passes the
 * filters. PassesFilters brings the parts together: it matches names and subject through
 * ContainsFolded, and puts the message's own date into the form of the typed bounds through
 * IsoDateOf. Nothing here keeps state; a refusal shows in the result as false, nullopt or an empty
 * string.
 */
#include "reader/message_choice.h"

#include <charconv>
#include <limits>

namespace reader {

namespace {

bool ParseNumber(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The number must fill the whole text: "12x" leaves ptr short of the end and is refused.
  return !text.empty() && ec == std::errc() && ptr == end && value >= 0 &&
         value <= std::numeric_limits<std::uint32_t>::max();
}

// ASCII and Latin-1 letters to lower case; every other character as it is.
char32_t Folded(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  // 0xD7 is the multiplication sign; adding 32 would make it equal to the division sign, 0xF7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

}  // namespace

std::optional<Pick> ParsePick(std::string_view text) {
  if (text == "last") return Pick{0, 0, true};
  const std::size_t dash = text.find('-');
  Pick pick;
  if (dash == std::string_view::npos) {
    if (!ParseNumber(text, pick.first)) return std::nullopt;
    pick.last = pick.first;
    return pick;
  }
  // "3-" fails on its empty half, "7-3" on the order, and "3-7-9" because "7-9" is no number.
  if (!ParseNumber(text.substr(0, dash), pick.first) ||
      !ParseNumber(text.substr(dash + 1), pick.last) || pick.last < pick.first) {
    return std::nullopt;
  }
  return pick;
}

bool IsIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int month = (text[5] - '0') * 10 + (text[6] - '0');
  const int day = (text[8] - '0') * 10 + (text[9] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::string IsoDateOf(const MessageSummary& s) {
  // MM-DD-YY
  if (s.date.size() != 8 || s.date[2] != U'-' || s.date[5] != U'-') return {};
  std::string digits;
  for (const std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (s.date[i] < U'0' || s.date[i] > U'9') return {};
    digits += static_cast<char>(s.date[i]);
  }
  const int year = (digits[4] - '0') * 10 + (digits[5] - '0');
  // The digits stand as MMDDYY: "12-21-79" gives 2079-12-21, "12-21-80" gives 1980-12-21.
  return std::to_string(year >= 80 ? 1900 + year : 2000 + year) + "-" + digits.substr(0, 2) + "-" +
         digits.substr(2, 2);
}

bool ContainsFolded(std::u32string_view text, std::u32string_view needle) {
  if (needle.empty()) return true;
  // The sizes are added, not subtracted: with a needle longer than the text, an unsigned
  // difference would wrap.
  for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < needle.size() && Folded(text[at + i]) == Folded(needle[i])) ++i;
    if (i == needle.size()) return true;
  }
  return false;
}

bool PassesFilters(const MessageSummary& s, const Filters& filters) {
  if (!filters.unread.empty() && s.number <= filters.readUpTo) return false;
  if (!ContainsFolded(s.from, filters.from) || !ContainsFolded(s.to, filters.to) ||
      !ContainsFolded(s.subject, filters.subject)) {
    return false;
  }
  if (filters.since.empty() && filters.until.empty()) return true;
  const std::string date = IsoDateOf(s);
  // Once either bound is set, a message without a readable date is left out.
  if (date.empty()) return false;
  // With year, month and day in fixed widths, comparing the texts compares the dates.
  return (filters.since.empty() || date >= filters.since) &&
         (filters.until.empty() || date <= filters.until);
}

}  // namespace reader
