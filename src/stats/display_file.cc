#include "stats/display_file.h"

#include "core/text.h"

namespace stats {

namespace {

constexpr std::size_t kOutSystemShown = 35;

}  // namespace

std::string CounterText(std::int32_t value, int width) {
  return core::PadRight(core::LongToStr(value), ' ', width);
}

std::int32_t Kilobytes(std::int32_t bytes) { return bytes / 1024; }

std::string LastInText(const LastCallRecord& node, std::string_view separator, int width) {
  return core::PadRight(node.InName + std::string(separator) + node.InSystem, ' ', width);
}

std::string LastOutText(const LastCallRecord& node, std::string_view separator, int width) {
  return core::PadRight(
      node.OutName + std::string(separator) + node.OutSystem.substr(0, kOutSystemShown), ' ',
      width);
}

void AddLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

void AddCodeLine(std::string& text, const std::optional<std::string>& code) {
  if (code) AddLine(text, *code);
}

}  // namespace stats
