#include "fuzz/jam_claims.h"

#include <algorithm>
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

bool Overlap(std::int64_t aStart, std::int64_t aEnd, std::int64_t bStart, std::int64_t bEnd) {
  return aStart < bEnd && bStart < aEnd && aStart < aEnd && bStart < bEnd;
}

// Every header an index record points at that begins with the signature,
// once however many records point at it.
std::vector<Claim> IndexedClaims(const std::string& jhr, const std::string& jdx) {
  const auto* header = reinterpret_cast<const std::uint8_t*>(jhr.data());
  const auto* index = reinterpret_cast<const std::uint8_t*>(jdx.data());
  std::vector<Claim> claims;
  std::set<std::uint32_t> seen;
  for (std::size_t at = 0; at + kIndexRecordSize <= jdx.size(); at += kIndexRecordSize) {
    const std::uint32_t offset = core::GetU32(index, at + 4);
    if (offset < kBlockSize || offset + std::size_t{kFixedSize} > jhr.size()) continue;
    if (!seen.insert(offset).second) continue;
    if (core::GetU32(header, offset + kMsgSignature) != kSignature) continue;
    Claim claim;
    claim.number = static_cast<std::int32_t>(core::GetU32(header, offset + kMsgNumber));
    claim.headerStart = offset;
    claim.headerEnd =
        offset + std::int64_t{kFixedSize} + core::GetU32(header, offset + kMsgSubfieldLen);
    claim.textStart = core::GetU32(header, offset + kMsgTxtOffset);
    claim.textEnd = claim.textStart + core::GetU32(header, offset + kMsgTxtLen);
    claims.push_back(claim);
  }
  return claims;
}

}  // namespace

OverreachingClaims FindOverreachingClaims(const std::string& jhr, const std::string& jdt,
                                          const std::string& jdx) {
  const std::vector<Claim> claims = IndexedClaims(jhr, jdx);
  const auto textSize = static_cast<std::int64_t>(jdt.size());
  const auto headerSize = static_cast<std::int64_t>(jhr.size());
  OverreachingClaims found;
  for (const Claim& a : claims) {
    for (const Claim& b : claims) {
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
