// The messages of a damaged JAM base whose text or subfields are said to
// reach past the end of their file over the bytes of another message or
// header (two of them claiming the same bytes, as a writer leaves who
// appended after a message cut short without mending it). A post appends at the ends of the
// files, and such a message reads on into what was posted; finding every
// such claim would take reading every header of the base at each post, so
// the post's check lets these messages read further, and nothing else.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace fuzzing {

struct OverreachingClaims {
  std::set<std::int32_t> text;     // message numbers whose text reaches over another's
  std::set<std::int32_t> headers;  // whose subfields reach over another header
};

// From the base's .JHR, .JDT and .JDX bytes; numbers as the headers give them.
OverreachingClaims FindOverreachingClaims(const std::string& jhr, const std::string& jdt,
                                          const std::string& jdx);

}  // namespace fuzzing
