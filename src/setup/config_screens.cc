#include "setup/config_screens.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "msgbase/store_table.h"
#include "platform/text_colours.h"
#include "platform/text_screen.h"
#include "screen/coded_text.h"
#include "screen/field_editor.h"
#include "screen/prompts.h"
#include "screen/selection_list.h"
#include "screen/text_helpers.h"
#include "screen/window.h"
#include "settings/address_field.h"
#include "settings/bbs_types.h"
#include "setup/config_loading.h"

namespace setup {

namespace {

using platform::colour::kBlack, platform::colour::kCyan, platform::colour::kLightGrey,
    platform::colour::kLightBlue;
constexpr int kMarkColumn = 22;
constexpr int kValueColumn = 24;
constexpr std::size_t kValueWidth = 35;
constexpr std::uint32_t kRefusalTime = 3000;

// The row of entry n inside a screen's window.
int RowOf(int n) { return n + 1; }

// Writes a value at column 24 of the entry's row in cyan on black; `coded`
// for the fields whose display interprets colour codes.
void ShowValue(int n, std::string_view text, bool coded = false) {
  platform::TextScreen& screen = platform::Screen();
  screen.GotoXY(kValueColumn, RowOf(n));
  screen.TextColor(kCyan);
  screen.TextBackground(kBlack);
  if (coded) {
    screen::WriteCoded(text);
  } else {
    screen.Write(text);
  }
}

// Marks the entry with ">" and edits the text at column 24 of its row.
void EditEntry(screen::SelectionList& list, int n, std::string& text, int maxLength,
               const screen::FieldOptions& options) {
  list.DrawPlain(n);
  platform::TextScreen& screen = platform::Screen();
  screen.GotoXY(kMarkColumn, RowOf(n));
  screen.TextColor(kLightBlue);
  screen.TextBackground(kBlack);
  screen.Write(">");
  screen.GotoXY(kValueColumn, RowOf(n));
  screen::EditField(text, maxLength, options);
}

// What the text of a field stands for when it is stored.
enum class FieldValue {
  kAsTyped,    // names and texts: every character counts
  kPath,       // a path or file name: trailing blanks are not part of it, as in DOS names
  kDirectory,  // a *.MSG directory, which the editor ends with a backslash
};

// The value of a path field's text. Blanks left behind the text by Ctrl+End
// are dropped; in a directory field the editor appends its backslash behind
// them, so blanks before that backslash go too, and a field of blanks stays
// empty.
std::string PathValue(std::string_view text, FieldValue kind) {
  if (kind != FieldValue::kDirectory || !text.ends_with('\\') || text == "\\") {
    return core::TrimRightChar(text, ' ');
  }
  std::string value = core::TrimRightChar(text.substr(0, text.size() - 1), ' ');
  if (!value.empty() && !value.ends_with('\\')) value += '\\';
  return value;
}

// Edits a text field of the record and stores its value, cut to the field's
// capacity, when it differs. True on a change.
bool EditTextEntry(screen::SelectionList& list, int n, std::string& field, std::size_t capacity,
                   const screen::FieldOptions& options, FieldValue kind = FieldValue::kAsTyped) {
  std::string text = field;
  EditEntry(list, n, text, static_cast<int>(capacity), options);
  std::string value = screen::LeftPart(text, capacity);
  if (kind != FieldValue::kAsTyped) {
    value = PathValue(value, kind);
    // The field shows what is stored.
    ShowValue(n, screen::FitText(value, kValueWidth), true);
  }
  if (value == field) return false;
  field = std::move(value);
  return true;
}

// The values 1, 2, 3, 1, ... of a field with three choices; a stored value
// outside them steps to 1.
template <typename Choice>
Choice NextOfThree(Choice value) {
  const auto n = static_cast<std::uint8_t>(value);
  return Choice{n >= 1 && n < 3 ? static_cast<std::uint8_t>(n + 1) : std::uint8_t{1}};
}

std::uint8_t Toggled(std::uint8_t flag) { return flag == 0 ? 1 : 0; }

// Switches entry n's flag, one of the two (messages, files) of which one must
// stay on: refused with the message while the other is off and this one on.
// The entry of the flag's sub-screen is enabled with the flag. True on a change.
bool ToggleOneOfTwo(screen::SelectionList& list, int n, std::uint8_t& flag, std::uint8_t other,
                    int subScreenEntry, std::string_view refusal) {
  if (other == 0 && flag != 0) {
    screen::ShowMessage(refusal, kRefusalTime);
    return false;
  }
  flag = Toggled(flag);
  ShowValue(n, screen::YesNoText(flag));
  list.SetEnabled(subScreenEntry, flag != 0);
  return true;
}

// The field sets of the configuration screens.
screen::FieldOptions BbsNameField() {
  screen::FieldOptions o;
  o.DisplayWidth = kValueWidth;
  o.ShowCodes = true;
  return o;
}

screen::FieldOptions NodeField() {
  screen::FieldOptions o;
  o.Numeric = true;
  o.MinValue = 1;
  o.MaxValue = 99;
  o.ShowCodes = true;
  return o;
}

screen::FieldOptions PathField() {
  screen::FieldOptions o;
  o.ForceUpper = true;
  o.DisplayWidth = kValueWidth;
  o.ShowCodes = true;
  return o;
}

screen::FieldOptions MsgBasePathField(const stats::ConfigRecord& record) {
  screen::FieldOptions o = PathField();
  // A *.MSG base is a directory.
  o.AppendBackslash = record.MsgFormat == stats::MessageFormat::kMsgDir;
  return o;
}

screen::FieldOptions MsgToField() {
  screen::FieldOptions o;
  o.DisplayWidth = kValueWidth;
  return o;
}

screen::FieldOptions AddressField() {
  screen::FieldOptions o;
  o.AddressChars = true;
  return o;
}

constexpr int kAddressLength = 19;
constexpr std::size_t kAddressWidth = 20;
constexpr int kNodeLength = 3;

// The value of the message base screen's address entry.
void ShowAddress(const core::FidoAddress& address) {
  ShowValue(6, screen::FitText(settings::AddressFieldText(address), kAddressWidth));
}

}  // namespace

std::string MsgFormatName(stats::MessageFormat format) {
  const msgbase::StoreKind* store = msgbase::StoreByLetter(stats::StoreLetter(format));
  return store ? core::PadRight(store->name, ' ', 6) : "ERROR!";
}

std::string MsgBaseKindName(stats::MessageBaseKind kind) {
  switch (kind) {
    case stats::MessageBaseKind::kLocal:
      return "Local   ";
    case stats::MessageBaseKind::kNetmail:
      return "Netmail ";
    case stats::MessageBaseKind::kEchomail:
      return "Echomail";
  }
  return "ERROR!  ";
}

bool EditMessageBase(stats::ConfigRecord& record) {
  screen::SetupWindow window(12, 12, 72, 21, "Edit Message Base");
  screen::SelectionList list({
      {"Message Format      :", "JAM, Squish, or *.MSG"},
      {"Message Base        :",
       "For *.MSG this is the PATH, for JAM/Squish this is PATH\\FILENAME"},
      {"Message Base Type   :", "Local, Echomail, or Netmail"},
      {"Message To          :", "Name placed in the TO field of the message"},
      {"Private?            :", "Is this message to be flagged as private?"},
      {"Your Address        :", "Your address (used for origin line and netmail messages)"},
  });
  list.DrawAll();
  ShowValue(1, MsgFormatName(record.MsgFormat));
  ShowValue(2, screen::FitText(record.MsgBasePath, kValueWidth), true);
  ShowValue(3, MsgBaseKindName(record.MsgBaseKind));
  ShowValue(4, screen::FitText(record.MsgTo, kValueWidth));
  ShowValue(5, screen::YesNoText(record.MsgPrivate));
  ShowAddress(record.Address);
  bool changed = false;
  for (int n; (n = list.Choose()) != 0;) {
    switch (n) {
      case 1:
        record.MsgFormat = NextOfThree(record.MsgFormat);
        ShowValue(1, MsgFormatName(record.MsgFormat));
        changed = true;
        break;
      case 2:
        changed |= EditTextEntry(
            list, 2, record.MsgBasePath, stats::kPathCapacity, MsgBasePathField(record),
            record.MsgFormat == stats::MessageFormat::kMsgDir ? FieldValue::kDirectory
                                                              : FieldValue::kPath);
        break;
      case 3:
        record.MsgBaseKind = NextOfThree(record.MsgBaseKind);
        ShowValue(3, MsgBaseKindName(record.MsgBaseKind));
        changed = true;
        break;
      case 4:
        changed |= EditTextEntry(list, 4, record.MsgTo, stats::kMsgToCapacity, MsgToField());
        break;
      case 5:
        record.MsgPrivate = Toggled(record.MsgPrivate);
        ShowValue(5, screen::YesNoText(record.MsgPrivate));
        changed = true;
        break;
      case 6: {
        std::string text = settings::AddressFieldText(record.Address);
        EditEntry(list, 6, text, kAddressLength, AddressField());
        // Blanks left by Ctrl+End would make the last number unreadable.
        text = core::TrimRightChar(text, ' ');
        const core::FidoAddress address = settings::ParseAddressField(text);
        // An address without a zone is not taken; the empty text clears it.
        if (text.empty() || address.Zone != 0) record.Address = address;
        // The field shows what will be saved, not a text that was refused or
        // read differently.
        ShowAddress(record.Address);
        changed = true;
        break;
      }
    }
  }
  window.Close();
  return changed;
}

bool EditFileNames(stats::ConfigRecord& record) {
  screen::SetupWindow window(12, 13, 72, 18, "Edit Filenames");
  screen::SelectionList list({
      {"ANSI Filename       :", "This filename is the output in ANSI format"},
      {"ASCII Filename      :", "This filename is the output in ASCII format"},
  });
  list.DrawAll();
  ShowValue(1, screen::FitText(record.AnsiFileName, kValueWidth), true);
  ShowValue(2, screen::FitText(record.AsciiFileName, kValueWidth), true);
  bool changed = false;
  for (int n; (n = list.Choose()) != 0;) {
    std::string& field = n == 1 ? record.AnsiFileName : record.AsciiFileName;
    changed |= EditTextEntry(list, n, field, stats::kPathCapacity, PathField(), FieldValue::kPath);
  }
  window.Close();
  return changed;
}

bool PickBbsType(stats::ConfigRecord& record) {
  // The order of the list.
  constexpr std::array<std::uint8_t, 11> kListOrder = {1, 8, 5, 2, 9, 7, 10, 3, 4, 6, 0};
  screen::SetupWindow window(40, 8, 57, 22, "BBS");
  std::vector<screen::ListEntry> entries;
  entries.reserve(kListOrder.size());
  for (std::uint8_t type : kListOrder) entries.push_back({settings::BbsTypeName(type), "", true});
  screen::SelectionList list(std::move(entries));
  list.DrawAll();
  const int chosen = list.Choose();
  window.Close();
  if (chosen == 0) return false;
  const std::uint8_t type = kListOrder[static_cast<std::size_t>(chosen - 1)];
  const bool changed = type != record.BbsType;
  record.BbsType = type;
  return changed;
}

void EditConfiguration(stats::ConfigRecord& record) {
  if (!LoadForEditing(record)) return;
  constexpr int kMessageBaseEntry = 5, kFileNamesEntry = 7;
  screen::SetupWindow window(10, 9, 70, 19, "Edit Configuration");
  screen::SelectionList list({
      {"BBS Name            :", "The name of your Bulletin Board"},
      {"BBS Type            :", "The type of BBS software that you are using"},
      {"Node # for Last Call:", "Node number to process for Last Call information"},
      {"Send Message?       :", "Should Brevlin send a message?"},
      {"Message Base Setup   ", "Message base definition for the optional message sending"},
      {"Create File?        :", "Should Brevlin create the output file?"},
      {"File Definitions     ", "Define the path\\filename(s) for optional files"},
  });
  list.SetEnabled(kMessageBaseEntry, record.SendMessage != 0);
  list.SetEnabled(kFileNamesEntry, record.CreateFiles != 0);
  list.DrawAll();
  ShowValue(1, screen::FitText(record.BbsName, kValueWidth), true);
  ShowValue(2, settings::BbsTypeName(record.BbsType));
  ShowValue(3, screen::FitText(screen::NumberText(record.LastCallNode), kNodeLength), true);
  ShowValue(4, screen::YesNoText(record.SendMessage));
  ShowValue(6, screen::YesNoText(record.CreateFiles));

  // Runs a sub-screen with this window's frame shown inactive.
  auto subScreen = [&](bool (*screen)(stats::ConfigRecord&)) {
    window.ShowInactive();
    const bool subChanged = screen(record);
    window.ShowActive();
    return subChanged;
  };

  bool changed = false;
  for (int n; (n = list.Choose()) != 0;) {
    switch (n) {
      case 1:
        changed |= EditTextEntry(list, 1, record.BbsName, stats::kBbsNameCapacity, BbsNameField());
        break;
      case 2:
        changed |= subScreen(PickBbsType);
        ShowValue(2, settings::BbsTypeName(record.BbsType));
        break;
      case 3: {
        std::string text = screen::NumberText(record.LastCallNode);
        EditEntry(list, 3, text, kNodeLength, NodeField());
        const std::int32_t node = screen::LeadingNumber(text);
        if (node != record.LastCallNode) {
          record.LastCallNode = static_cast<std::uint8_t>(node);
          changed = true;
        }
        break;
      }
      case 4:
        changed |=
            ToggleOneOfTwo(list, 4, record.SendMessage, record.CreateFiles, kMessageBaseEntry,
                           "Cannot disable message creation when file creation is disabled.");
        break;
      case 6:
        changed |=
            ToggleOneOfTwo(list, 6, record.CreateFiles, record.SendMessage, kFileNamesEntry,
                           "Cannot disable file creation when message creation is disabled.");
        break;
      case kMessageBaseEntry:
        changed |= subScreen(EditMessageBase);
        break;
      case kFileNamesEntry:
        changed |= subScreen(EditFileNames);
        break;
    }
  }
  window.Close();
  if (changed && screen::AskYesNo("Save Changes? ")) stats::SaveConfig(stats::kConfigName, record);
}

}  // namespace setup
