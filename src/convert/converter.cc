#include "convert/converter.h"

#include <array>
#include <vector>

#include "core/checked_file.h"
#include "core/file_layer.h"
#include "core/replaced_file.h"
#include "core/version.h"
#include "platform/env.h"
#include "platform/runtime_error.h"
#include "screen/text_helpers.h"
#include "settings/address_field.h"
#include "settings/bbs_types.h"
#include "settings/config_file.h"

namespace convert {

namespace {

constexpr std::string_view kOldName = "BREVLIN.OLD";
constexpr std::string_view kNewName = "BREVLIN.NEW";
constexpr std::size_t kLinesRead = 5;
constexpr char kEndOfText = '\x1A';  // Ctrl+Z ends a DOS text file

// The first five lines; lines end with CR LF (a lone CR or LF also ends one),
// and a missing line is empty.
std::array<std::string, kLinesRead> FirstLines(std::string_view text) {
  text = text.substr(0, text.find(kEndOfText));
  std::array<std::string, kLinesRead> lines;
  for (std::string& line : lines) {
    const std::size_t end = text.find_first_of("\r\n");
    line = text.substr(0, end);
    if (end == std::string_view::npos) break;
    const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    text = text.substr(next);
  }
  return lines;
}

// A rename never replaces a file; when the new name is taken, the message
// says which file is in the way.
void RenameChecked(std::string_view from, std::string_view to) {
  const platform::DosError error = platform::CurrentEnv().Rename(from, to);
  if (error == platform::dos::kOk) return;
  std::string target(to);
  if (core::EntryExists(to)) target += ", which already exists";
  throw platform::RuntimeFailure(error, "renaming " + std::string(from) + " to", target);
}

}  // namespace

stats::ConfigRecord ConvertOldText(std::string_view text) {
  const std::array<std::string, kLinesRead> lines = FirstLines(text);
  stats::ConfigRecord record;
  record.AnsiFileName = screen::LeftPart(lines[0], stats::kPathCapacity);
  record.AsciiFileName = screen::LeftPart(lines[1], stats::kPathCapacity);
  record.BbsType = settings::BbsTypeFromCode(lines[2]);
  record.SendMessage = !lines[3].empty() && (lines[3][0] == 'Y' || lines[3][0] == 'y') ? 1 : 0;
  record.Address = settings::ParseAddressField(lines[4]);
  record.CreateFiles = 1;
  record.BbsName = "A New Brevlin BBS!";
  return record;
}

std::string ConvertConfiguration(ProgressConsole& console) {
  console.ShowTitle("Brevlin Conversion from all previous versions to v" +
                    std::string(core::kVersion));
  console.Write("Reading in Old Configuration...");
  if (!settings::FileOpens(stats::kConfigName)) {
    console.WriteLine("ERROR!");
    return {};
  }
  core::CheckedFile oldFile = core::CheckedFile::OpenForReading(stats::kConfigName);
  const std::string text = oldFile.ReadAll();
  oldFile.Close();
  if (const std::string reason = stats::NotTheOldTextLayout(text); !reason.empty()) {
    console.WriteLine("ERROR!");
    return std::string(stats::kConfigName) +
           " is not a configuration of the earlier text layout: " + reason +
           ". No file was changed. A configuration of the current layout needs no "
           "conversion: run brevset to edit it.";
  }
  const stats::ConfigRecord record = ConvertOldText(text);
  console.WriteLine("Finished!");
  console.Write("Creating New Configuration file...");
  const std::array<std::uint8_t, stats::kConfigRecordSize> bytes =
      stats::EncodeConfigRecord(record);
  // The converter's own output file, made anew on every run, and never left
  // half-written.
  core::ReplaceFileContent(
      kNewName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  console.WriteLine("Finished!");
  console.WriteLine("");
  RenameChecked(stats::kConfigName, kOldName);
  RenameChecked(kNewName, stats::kConfigName);
  console.WriteLine("Your old configuration file has been saved as BREVLIN.OLD.");
  console.WriteLine("");
  // The earlier layout had no message base and no node for Last Call.
  console.WriteLine("The message base and the node for Last Call are not set yet.");
  console.WriteLine("Run brevset to choose the message base and the node.");
  return {};
}

}  // namespace convert
