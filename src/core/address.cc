#include "core/address.h"

#include "core/text.h"

namespace core {

namespace {

std::string ZoneNetNode(const FidoAddress& address) {
  return LongToStr(address.Zone) + ":" + LongToStr(address.Net) + "/" + LongToStr(address.Node);
}

// One address number: the low 16 bits of the 32-bit conversion, so -1 or
// 65536 wrap instead of failing. A text that is no number gives 0.
bool AddressNumber(std::string_view text, std::uint16_t& number) {
  std::int32_t value = 0;
  const bool ok = TextToLong(TrimChar(text, ' '), value);
  number = static_cast<std::uint16_t>(value);
  return ok;
}

}  // namespace

std::string AddressText(const FidoAddress& address) {
  if (address.Point == 0) return ZoneNetNode(address);
  return AddressText4D(address);
}

std::string AddressText4D(const FidoAddress& address) {
  return ZoneNetNode(address) + "." + LongToStr(address.Point);
}

std::string AddressText3D(const FidoAddress& address) { return ZoneNetNode(address); }

bool ParseAddress(std::string_view text, const FidoAddress& defaults, FidoAddress& result) {
  const FidoAddress d = defaults;  // `result` may be the same record
  FidoAddress r;
  bool ok = true;
  std::string t = TrimChar(UpperCase(text), ' ');

  // A domain ("@fidonet") is ignored.
  if (const std::size_t at = t.find('@'); at != std::string::npos) t.erase(at);

  // Each part is cut off the front in turn, so "/" is looked for only after
  // the zone is gone and "." only after the net is gone.
  if (const std::size_t colon = t.find(':'); colon != std::string::npos) {
    ok = AddressNumber(t.substr(0, colon), r.Zone) && ok;
    t.erase(0, colon + 1);
  } else {
    r.Zone = d.Zone;
  }
  if (const std::size_t slash = t.find('/'); slash != std::string::npos) {
    ok = AddressNumber(t.substr(0, slash), r.Net) && ok;
    t.erase(0, slash + 1);
  } else {
    r.Net = d.Net;
  }
  // A bad point is taken as 0 without making the address bad; a missing point
  // is 0, never the default's.
  if (const std::size_t dot = t.find('.'); dot != std::string::npos) {
    AddressNumber(t.substr(dot + 1), r.Point);
    t.erase(dot);
  }
  t = TrimChar(t, ' ');
  if (!t.empty()) {
    ok = AddressNumber(t, r.Node) && ok;
  } else {
    r.Node = d.Node;
  }

  result = r;
  return ok;
}

}  // namespace core
