// The selection list every screen of the setup program is built on: entries
// at column 2 of their rows in the screen's window, the current one in white
// on blue, a help line on row 25, Up and Down with wrap-around over the
// enabled entries, Enter to act and Esc to leave.
#pragma once

#include <string>
#include <vector>

namespace screen {

struct ListEntry {
  std::string label;
  std::string help;  // may be empty
  bool enabled = true;
};

// Clears row 25 in yellow on black, with the whole screen as text window and
// the cursor at its start.
void ClearHelpLine();

class SelectionList {
 public:
  // Entry n stands on row n + 1 of the text window in force (the inside of
  // the screen's window), which the list keeps. The first entry is current.
  explicit SelectionList(std::vector<ListEntry> entries);

  // Writes every entry in light grey, disabled ones in dark grey.
  void DrawAll();
  // Writes one entry as DrawAll does (not highlighted).
  void DrawPlain(int n);
  // A disabled entry is drawn in dark grey and can never become current.
  void SetEnabled(int n, bool enabled);

  // Runs the list until Enter (the current entry's number) or Esc (0).
  int Choose();

  // Sets the text window back to the inside of the screen's window.
  void EnterWindow() const;

 private:
  void DrawEntry(int n, bool current);
  void DrawHelpLine() const;
  int Step(int from, int direction) const;
  int Count() const { return static_cast<int>(entries_.size()); }

  std::vector<ListEntry> entries_;
  int left_, top_, right_, bottom_;
  int current_ = 1;
};

}  // namespace screen
