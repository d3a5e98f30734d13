#include "stats/display_file.h"

#include "core/text.h"

namespace stats {

namespace {

constexpr std::size_t kOutSystemShown = 35;

// The names of the last calls come from the remote systems (their EMSI
// data). A control byte in them (ESC above all) would act on every caller's
// terminal when the BBS shows the bulletin, and a code of the BBS program
// ("@HANGUP@") would act on the BBS itself: each such byte becomes a blank.
std::string RemoteText(std::string_view text, std::string_view codeLeads) {
  std::string shown(text);
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || codeLeads.find(c) != std::string_view::npos) c = ' ';
  }
  return shown;
}

}  // namespace

std::string CounterText(std::int32_t value, int width) {
  return core::PadRight(core::LongToStr(value), ' ', width);
}

std::int32_t Kilobytes(std::int32_t bytes) { return bytes / 1024; }

std::string LastInText(const LastCallRecord& node, std::string_view separator, int width,
                       std::string_view codeLeads) {
  return core::PadRight(RemoteText(node.InName, codeLeads) + std::string(separator) +
                            RemoteText(node.InSystem, codeLeads),
                        ' ', width);
}

std::string LastOutText(const LastCallRecord& node, std::string_view separator, int width,
                        std::string_view codeLeads) {
  return core::PadRight(RemoteText(node.OutName, codeLeads) + std::string(separator) +
                            RemoteText(node.OutSystem.substr(0, kOutSystemShown), codeLeads),
                        ' ', width);
}

void AddLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

void AddCodeLine(std::string& text, const std::optional<std::string>& code) {
  if (code) AddLine(text, *code);
}

}  // namespace stats
