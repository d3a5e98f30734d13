/*
 * Turns an address into the text of a screen field and reads such text back. The parser cuts out
 * four slices and passes each through PartValue, so a malformed part becomes 0 instead of an
 * error.
 */
#include "settings/address_field.h"

#include "screen/text_helpers.h"

namespace settings {

namespace {

constexpr std::size_t kPartLength = 6;

std::uint16_t PartValue(std::string_view part) {
  return screen::ToInteger(part.substr(0, kPartLength));
}

}  // namespace

std::string AddressFieldText(const core::FidoAddress& address) {
  if (address.Zone == 0) return {};
  std::string text = std::to_string(address.Zone) + ":" + std::to_string(address.Net) + "/" +
                     std::to_string(address.Node);
  if (address.Point != 0) text += "." + std::to_string(address.Point);
  return text;
}

core::FidoAddress ParseAddressField(std::string_view text) {
  constexpr auto npos = std::string_view::npos;
  const std::size_t colon = text.find(':');
  const std::size_t slash = text.find('/');
  const std::size_t dot = text.find('.');

  const std::string_view zone = colon == npos ? text : text.substr(0, colon);
  std::string_view net = "0";
  if (colon != npos && slash != npos) {
    // With the slash before the colon the length would wrap to a huge value, so net is left empty
    // and reads as 0.
    net = slash < colon ? std::string_view() : text.substr(colon + 1, slash - colon - 1);
  }
  const std::size_t nodeStart = slash == npos ? 0 : slash + 1;
  std::string_view node = text.substr(nodeStart);
  node = node.substr(0, node.find('.'));
  // Without a dot the whole text stands in: "2:280/464" is cut to "2:280/", which is no number, so
  // the point is 0.
  const std::string_view point = dot == npos ? text : text.substr(dot + 1);

  return core::FidoAddress{PartValue(zone), PartValue(net), PartValue(node), PartValue(point)};
}

}  // namespace settings
