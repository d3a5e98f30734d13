/*
 * Finds messages whose stored lengths run past the end of the JAM header or text file and across
 * bytes that another header claims too. Headers are gathered through the index and by walking the
 * header file from its first block on; each indexed one is then compared with both sets. Lengths
 * are taken as stored, so a claim may end beyond its file, and the sums are made in 64 bits so
 * that they cannot wrap.
 */
#include "fuzz/jam_claims.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "core/byte_fields.h"
#include "msgbase/jam_layout.h"

namespace fuzzing {

namespace {

using namespace msgbase::jam;

struct Claim {
  std::int32_t number = 0;
  std::int64_t headerStart = 0, headerEnd = 0;  // subfields included, as stored
  std::int64_t textStart = 0, textEnd = 0;
};

// Ends are exclusive, so 0-10 and 10-20 do not overlap. An empty or reversed range overlaps
// nothing, which covers a start beyond the file whose end was cut to the file size.
bool Overlap(std::int64_t aStart, std::int64_t aEnd, std::int64_t bStart, std::int64_t bEnd) {
  return aStart < bEnd && bStart < aEnd && aStart < aEnd && bStart < bEnd;
}

// The header at `offset`, when one begins there.
std::optional<Claim> ClaimAt(const std::string& jhr, std::uint32_t offset) {
  const auto* header = reinterpret_cast<const std::uint8_t*>(jhr.data());
  if (offset < kBlockSize || offset + std::size_t{kFixedSize} > jhr.size()) return std::nullopt;
  if (core::GetU32(header, offset + kMsgSignature) != kSignature) return std::nullopt;
  Claim claim;
  claim.number = static_cast<std::int32_t>(core::GetU32(header, offset + kMsgNumber));
  claim.headerStart = offset;
  claim.headerEnd =
      offset + std::int64_t{kFixedSize} + core::GetU32(header, offset + kMsgSubfieldLen);
  claim.textStart = core::GetU32(header, offset + kMsgTxtOffset);
  claim.textEnd = claim.textStart + core::GetU32(header, offset + kMsgTxtLen);
  return claim;
}

// Every header an index record points at, once however many records point
// at it: the messages a reader reads.
std::vector<Claim> IndexedClaims(const std::string& jhr, const std::string& jdx) {
  const auto* index = reinterpret_cast<const std::uint8_t*>(jdx.data());
  std::vector<Claim> claims;
  std::set<std::uint32_t> seen;
  for (std::size_t at = 0; at + kIndexRecordSize <= jdx.size(); at += kIndexRecordSize) {
    const std::uint32_t offset = core::GetU32(index, at + 4);
    if (!seen.insert(offset).second) continue;
    if (const auto claim = ClaimAt(jhr, offset)) claims.push_back(*claim);
  }
  return claims;
}

// The headers lying side by side from the header block on, as messages are
// written, those no record stands for (a deleted message's) among them.
std::vector<Claim> HeadersInARow(const std::string& jhr) {
  std::vector<Claim> claims;
  std::int64_t at = kBlockSize;
  // Offsets are 32 bits wide; a larger one would wrap in the cast and could lead the walk back to
  // an earlier header.
  while (at <= std::int64_t{0xFFFFFFFF}) {
    const auto claim = ClaimAt(jhr, static_cast<std::uint32_t>(at));
    if (!claim) break;
    claims.push_back(*claim);
    at = claim->headerEnd;
  }
  return claims;
}

}  // namespace

OverreachingClaims FindOverreachingClaims(const std::string& jhr, const std::string& jdt,
                                          const std::string& jdx) {
  const std::vector<Claim> messages = IndexedClaims(jhr, jdx);
  std::vector<Claim> others = HeadersInARow(jhr);
  others.insert(others.end(), messages.begin(), messages.end());
  const auto textSize = static_cast<std::int64_t>(jdt.size());
  const auto headerSize = static_cast<std::int64_t>(jhr.size());
  OverreachingClaims found;
  for (const Claim& a : messages) {
    for (const Claim& b : others) {
      // An indexed message can be in both sets, so an equal start means the message itself.
      if (a.headerStart == b.headerStart) continue;
      if (a.textEnd > textSize &&
          Overlap(a.textStart, textSize, b.textStart, std::min(b.textEnd, textSize))) {
        found.text.insert(a.number);
      }
      if (a.headerEnd > headerSize &&
          Overlap(a.headerStart, headerSize, b.headerStart, std::min(b.headerEnd, headerSize))) {
        found.headers.insert(a.number);
      }
    }
  }
  return found;
}

}  // namespace fuzzing
