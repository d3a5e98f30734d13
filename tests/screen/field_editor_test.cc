/*
 * A one-line text field is edited through scripted keys and judged by the text it leaves, how the
 * edit ended and what the screen showed meanwhile. Keys have to be queued before EditField is
 * called, since it reads on until Enter or Esc ends the edit. Tests of the outcome use a plain
 * ScriptedKeyboard; tests of the drawing use a keyboard that keeps a screen copy in seen for each
 * key read. seen[n] is taken before key n, counting from 0, so it shows the effect of the n keys
 * ahead of it.
 */
#include "screen/field_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/keyboard.h"
#include "screen_test.h"

namespace screen {
namespace {

namespace key = platform::key;
using platform::ScriptedKeyboard;
using platform::TextScreen;
using screentest::Attrs;
using screentest::Chars;
using screentest::Repeat;

// Fills the cells after the text while the field is being edited; once the edit has ended they are
// drawn as blanks.
constexpr std::uint8_t kShade = 0xB0;

class FieldEditorTest : public screentest::ScreenTest {
 protected:
  // Edits at column 5, row 3 of the whole screen.
  EditEnd Edit(std::string& text, int maxLength, const FieldOptions& options) {
    // The field starts at the cursor, so position 1 is column 5, and in a view that has not
    // scrolled position P is column P + 4.
    screen.GotoXY(5, 3);
    return EditField(text, maxLength, options);
  }
};

// The defaults of -1 and -1 mean no bounds: "-12" is accepted with them, though it lies outside -1
// to -1.
FieldOptions Numeric(std::int32_t min = -1, std::int32_t max = -1) {
  FieldOptions o;
  o.Numeric = true;
  o.MinValue = min;
  o.MaxValue = max;
  return o;
}

// Lets a table row build its options in place, starting from the defaults.
FieldOptions With(std::function<void(FieldOptions&)> set) {
  FieldOptions o;
  set(o);
  return o;
}

void End(ScriptedKeyboard& k) { k.PressExtended(key::kEnd); }

TEST_F(FieldEditorTest, KeysChangeTheText) {
  const struct {
    const char* name;
    std::string start;
    // An insert that would exceed this pushes the last character out: 9 before "123" with a
    // maximum of 3 gives 9123, cut to "912".
    int maxLength;
    FieldOptions options;
    std::function<void(ScriptedKeyboard&)> keys;  // Enter follows
    std::string result;
  } cases[] = {
      {"insert makes room", "12", 3, {}, [](auto& k) { k.Type("9"); }, "912"},
      {"insert into a full field drops the last character",
       "123",
       3,
       {},
       [](auto& k) { k.Type("9"); },
       "912"},
      {"overwrite", "123", 3, With([](auto& o) { o.InsertMode = false; }),
       [](auto& k) { k.Type("9"); }, "923"},
      {"Ins switches to overwrite",
       "123",
       3,
       {},
       [](auto& k) {
         // Editing starts in insert mode, so one Ins is enough to make the 9 replace the 1.
         k.PressExtended(key::kIns);
         k.Type("9");
       },
       "923"},
      {"insert at the last position replaces",
       "12",
       3,
       {},
       [](auto& k) {
         // End leads to position 3, the last one and still empty, so the 9 fills it and nothing
         // has to move.
         End(k);
         k.Type("9");
       },
       "129"},
      {"nothing is typed past the maximum length",
       "123",
       3,
       {},
       [](auto& k) {
         // The text is full, so End leads to position 4, past the maximum of 3, and the 9 is read
         // but dropped.
         End(k);
         k.Type("9");
       },
       "123"},
      {"Backspace",
       "abc",
       10,
       {},
       [](auto& k) {
         End(k);
         k.Press(key::kBackspace);
       },
       "ab"},
      {"Backspace at the start", "abc", 10, {}, [](auto& k) { k.Press(key::kBackspace); }, "abc"},
      {"Del", "abc", 10, {}, [](auto& k) { k.PressExtended(key::kDel); }, "bc"},
      {"Del past the end",
       "abc",
       10,
       {},
       [](auto& k) {
         End(k);
         k.PressExtended(key::kDel);
       },
       "abc"},
      {"Left and Right",
       "abc",
       10,
       {},
       [](auto& k) {
         k.PressExtended(key::kRight);
         k.PressExtended(key::kRight);
         k.PressExtended(key::kRight);
         // Three Rights stand after the c and this Left goes back before it, so the X lands
         // between b and c.
         k.PressExtended(key::kLeft);
         k.Type("X");
       },
       "abXc"},
      {"Right stops after the text",
       "ab",
       10,
       {},
       [](auto& k) {
         for (int i = 0; i < 5; ++i) k.PressExtended(key::kRight);
         k.Type("X");
       },
       "abX"},
      {"Left stops at the start",
       "ab",
       10,
       {},
       [](auto& k) {
         k.PressExtended(key::kLeft);
         k.Type("X");
       },
       "Xab"},
      {"Ctrl+End blanks the rest and keeps the length",
       "abcdef",
       10,
       {},
       [](auto& k) {
         // Two Rights reach position 3. Ctrl+End then overwrites c to f with blanks instead of
         // cutting the text, so the caller gets six characters back, four of them trailing blanks.
         k.PressExtended(key::kRight);
         k.PressExtended(key::kRight);
         k.PressExtended(key::kCtrlEnd);
       },
       "ab    "},
      {"ForceUpper changes what is typed", "c:\\", 20, With([](auto& o) { o.ForceUpper = true; }),
       [](auto& k) {
         // The option acts on typed characters and leaves the starting text alone, so the c: stays
         // in lower case.
         End(k);
         k.Type("bbs");
       },
       "c:\\BBS"},
      {"other control keys and Up are ignored",
       "ab",
       10,
       {},
       [](auto& k) {
         k.Press(key::kTab);
         k.PressExtended(key::kUp);
         k.PressExtended(key::kF1);
       },
       "ab"},
      {"numeric refuses letters", "5", 3, Numeric(),
       [](auto& k) {
         // The a is read and dropped without moving the cursor, so the 7 comes right after the 5.
         End(k);
         k.Type("a7");
       },
       "57"},
      {"numeric without bounds takes a leading minus", "", 3, Numeric(),
       [](auto& k) { k.Type("-12"); }, "-12"},
      {"a minus only in the first position", "", 3, Numeric(), [](auto& k) { k.Type("1-2"); },
       "12"},
      {"no minus with bounds from 1", "", 3, Numeric(1, 99), [](auto& k) { k.Type("-12"); }, "12"},
      {"a minus with bounds below zero", "", 3, Numeric(-5, 5), [](auto& k) { k.Type("-3"); },
       "-3"},
      {"in bounds", "5", 3, Numeric(1, 99),
       [](auto& k) {
         // Del clears the 5 first; otherwise the insert would give "425", which is out of bounds.
         k.PressExtended(key::kDel);
         k.Type("42");
       },
       "42"},
      {"0 is below the bounds: the starting text comes back", "5", 3, Numeric(1, 99),
       [](auto& k) {
         // Bounds are checked when the edit ends, not while typing. A refused value is replaced by
         // the starting text and the edit still counts as Entered, so the caller cannot tell a
         // refusal from an unchanged field.
         k.PressExtended(key::kDel);
         k.Type("0");
       },
       "5"},
      {"120 is above the bounds", "5", 3, Numeric(1, 99),
       [](auto& k) {
         // Three digits fit the maximum length, so it takes the bounds to refuse 120.
         k.PressExtended(key::kDel);
         k.Type("120");
       },
       "5"},
      {"an emptied field is below the bounds", "5", 3, Numeric(1, 99),
       [](auto& k) { k.PressExtended(key::kDel); }, "5"},
      {"address characters only, in insert mode too", "1:2", 19,
       With([](auto& o) { o.AddressChars = true; }),
       [](auto& k) {
         // The a, the semicolon, the minus and the blank are refused one by one, which leaves
         // "/3.4" to be added.
         End(k);
         k.Type("a;- /3.4");
       },
       "1:2/3.4"},
      {"AppendBackslash", "C:\\MAIL", 150, With([](auto& o) { o.AppendBackslash = true; }),
       [](auto&) {}, "C:\\MAIL\\"},
      {"AppendBackslash keeps one backslash", "C:\\MAIL\\", 150,
       With([](auto& o) { o.AppendBackslash = true; }), [](auto&) {}, "C:\\MAIL\\"},
      {"AppendBackslash leaves the empty text", "", 150,
       With([](auto& o) { o.AppendBackslash = true; }), [](auto&) {}, ""},
      {"Ctrl+P inserts the colour code before the cursor",
       "AB",
       10,
       {},
       [](auto& k) {
         // The code goes in at position 2, and the cursor ends up after it, so the x follows the
         // code. The Enter after 141 closes the prompt alone; the one added by the loop ends the
         // field.
         k.PressExtended(key::kRight);
         k.Press(key::kCtrlP);
         k.Type("141");
         k.Press(key::kEnter);
         k.Type("x");
       },
       "A%141%xB"},
      {"Ctrl+P at the last position inserts nothing",
       "AB",
       3,
       {},
       [](auto& k) {
         // The prompt still opens and uses up an Enter, but its answer is discarded. If it did not
         // open, this Enter would end the field and the loop's own would stay unread, failing the
         // Exhausted check.
         End(k);
         k.Press(key::kCtrlP);
         k.Press(key::kEnter);
       },
       "AB"},
      {"Ctrl+P answered with Esc inserts nothing",
       "AB",
       10,
       {},
       [](auto& k) {
         // Esc is taken by the prompt and does not reach the field, so the edit still ends as
         // Entered.
         k.Press(key::kCtrlP);
         k.Press(key::kEscape);
       },
       "AB"},
      {"the colour prompt adds no backslash to the code", "C:\\MSG", 150,
       With([](auto& o) { o.AppendBackslash = true; }),
       [](auto& k) {
         // The prompt's answer has to stay "070" without a backslash. The one backslash comes at
         // the end of the field's own edit, after the inserted code.
         End(k);
         k.Press(key::kCtrlP);
         k.Press(key::kEnter);
       },
       "C:\\MSG%070%\\"},
  };
  for (const auto& c : cases) {
    ScriptedKeyboard script;
    c.keys(script);
    script.Press(key::kEnter);
    platform::SetKeyboard(&script);
    std::string text = c.start;
    EXPECT_EQ(Edit(text, c.maxLength, c.options), EditEnd::Entered) << c.name;
    EXPECT_EQ(text, c.result) << c.name;
    // Keys left over would mean the edit ended too early, which the text alone may not show.
    EXPECT_TRUE(script.Exhausted()) << c.name;
  }
}

TEST_F(FieldEditorTest, EscBringsBackTheStartingTextOrEmpties) {
  const struct {
    bool escapeEmpties;
    FieldOptions options;
    std::string result;
  } cases[] = {
      {false, {}, "abc"},
      {true, With([](auto& o) { o.EscapeEmpties = true; }), ""},
      // With bounds the emptied text is out of them: the starting text stays.
      {true, With([](auto& o) {
         // This replaces all options at once, so the Esc setting has to come after it or it would
         // be lost.
         o = Numeric(1, 99);
         o.EscapeEmpties = true;
       }),
       "5"},
  };
  for (const auto& c : cases) {
    ScriptedKeyboard script;
    // The keys turn "abc" into "xyabc", "xyab" and then "yab", which is neither the starting text
    // nor empty, so either result of Esc can be told from the edit itself. In the numeric row x
    // and y are refused and Backspace empties the field.
    script.Type("xy");
    End(script);
    script.Press(key::kBackspace);
    script.PressExtended(key::kHome);
    script.PressExtended(key::kDel);
    script.Press(key::kEscape);
    platform::SetKeyboard(&script);
    std::string text = c.options.Numeric ? "5" : "abc";
    EXPECT_EQ(Edit(text, 10, c.options), EditEnd::Escaped);
    EXPECT_EQ(text, c.result) << c.escapeEmpties;
  }
}

TEST_F(FieldEditorTest, DrawsTheFieldInEditColoursAndTheResultInNormalColours) {
  // A colour the field does not use, so the check at the end shows that the caller's attribute is
  // put back.
  screen.SetTextAttr(0x4E);
  keys.Press(key::kEnter);
  std::string text = "abc";
  Edit(text, 10, {});
  const TextScreen& editing = keys.seen[0];
  // Eleven cells are read: the ten of the field and one beyond it, which has to stay blank.
  EXPECT_EQ(Chars(editing, 5, 3, 15), "abc" + Repeat(kShade, 7) + " ");
  EXPECT_EQ(Attrs(editing, 5, 3, 14), Repeat(0x1F, 10));
  EXPECT_EQ(editing.CursorX(), 5);
  EXPECT_TRUE(editing.CursorVisible());
  EXPECT_EQ(editing.CursorStart(), 4);  // insert shape
  EXPECT_EQ(editing.CursorEnd(), 7);

  EXPECT_EQ(Chars(screen, 5, 3, 14), "abc" + Repeat(' ', 7));
  EXPECT_EQ(Attrs(screen, 5, 3, 14), Repeat(0x03, 10));
  // The cursor returns to the first cell of the field, so a caller that writes next has to
  // position it again.
  EXPECT_EQ(screen.CursorX(), 5);
  EXPECT_EQ(screen.CursorY(), 3);
  EXPECT_EQ(screen.TextAttr(), 0x4E);
  EXPECT_FALSE(screen.CursorVisible());
}

TEST_F(FieldEditorTest, ShowCodesInterpretsColourCodesInTheResult) {
  keys.Press(key::kEnter);
  std::string text = "%141%AB";
  Edit(text, 10, With([](auto& o) { o.ShowCodes = true; }));
  // The code uses five characters of the text but no cells, so AB is padded to the full field
  // width, and the padding takes the code's colour too.
  EXPECT_EQ(Chars(screen, 5, 3, 15), "AB" + Repeat(' ', 9));
  EXPECT_EQ(Attrs(screen, 5, 3, 14), Repeat(0x1E, 10));

  keys.Press(key::kEnter);
  // The first edit left the text unchanged, so the same string now shows its code as plain
  // characters in the normal colour.
  Edit(text, 10, {});
  EXPECT_EQ(Chars(screen, 5, 3, 14), "%141%AB   ");
  EXPECT_EQ(Attrs(screen, 5, 3, 14), Repeat(0x03, 10));
}

TEST_F(FieldEditorTest, BackspaceAndDelRedrawTheRestOfTheField) {
  keys.PressExtended(key::kRight);
  keys.PressExtended(key::kDel);
  End(keys);
  keys.Press(key::kBackspace);
  keys.Press(key::kEnter);
  std::string text = "abcdef";
  Edit(text, 10, {});
  // seen[2] follows Right and Del, seen[4] follows End and Backspace. Each time the text closes up
  // and the freed cell at its end has to turn back into shade.
  EXPECT_EQ(Chars(keys.seen[2], 5, 3, 14), "acdef" + Repeat(kShade, 5));
  EXPECT_EQ(keys.seen[2].CursorX(), 6);
  EXPECT_EQ(Chars(keys.seen[4], 5, 3, 14), "acde" + Repeat(kShade, 6));
  EXPECT_EQ(keys.seen[4].CursorX(), 9);
  EXPECT_EQ(Attrs(keys.seen[4], 5, 3, 14), Repeat(0x1F, 10));
  EXPECT_EQ(text, "acde");
}

TEST_F(FieldEditorTest, InsertAndOverwriteCursorShapes) {
  const struct {
    bool colour;
    // Scan lines of the cursor. Insert mode has the taller one: 4 to 7 against 6 to 7 with colour,
    // 8 to 13 against 12 to 13 without.
    std::uint8_t insertStart, insertEnd, normalStart, normalEnd;
  } cases[] = {{true, 4, 7, 6, 7}, {false, 8, 13, 12, 13}};
  for (const auto& c : cases) {
    // Set before the edit starts, because the shape is already checked in seen[0].
    platform::Console().IsColour = c.colour;
    screentest::WatchingKeyboard script;
    script.PressExtended(key::kIns);
    script.PressExtended(key::kIns);
    script.Press(key::kEnter);
    platform::SetKeyboard(&script);
    std::string text = "abc";
    Edit(text, 10, {});
    // Stops the test before seen is indexed, should the edit have ended early.
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[0].CursorStart(), c.insertStart);
    EXPECT_EQ(script.seen[0].CursorEnd(), c.insertEnd);
    EXPECT_EQ(script.seen[1].CursorStart(), c.normalStart);
    EXPECT_EQ(script.seen[1].CursorEnd(), c.normalEnd);
    EXPECT_EQ(script.seen[2].CursorStart(), c.insertStart);
  }
}

TEST_F(FieldEditorTest, WordMovesStopAtTheStartOfWords) {
  // Blank, "." and "\" separate words: the words start at 1, 5, 9 and 15.
  std::string text = "one two.three\\four";
  End(keys);
  // Four moves lead from the end to position 1, and the fifth has to stay there. To the right it
  // is the same at 19, one past the 18 characters.
  for (int i = 0; i < 5; ++i) keys.PressExtended(key::kCtrlLeft);
  for (int i = 0; i < 5; ++i) keys.PressExtended(key::kCtrlRight);
  keys.Press(key::kEnter);
  Edit(text, 30, {});
  std::vector<int> positions;  // the cursor position P before each key
  for (const TextScreen& seen : keys.seen) positions.push_back(seen.CursorX() - 4);
  EXPECT_EQ(positions, (std::vector<int>{1, 19, 15, 9, 5, 1, 1, 5, 9, 15, 19, 19}));
}

TEST_F(FieldEditorTest, LongPathScrollsSideways) {
  std::string path = "C:\\";
  while (path.size() < 150) path += "DIR" + std::to_string(path.size() % 10) + "\\";
  // The loop adds five characters at a time to the first three and stops at 153, so the path is
  // cut to fill the field exactly.
  path.resize(150);
  End(keys);
  keys.PressExtended(key::kHome);
  keys.Press(key::kEnter);
  std::string text = path;
  Edit(text, 150, With([](auto& o) { o.DisplayWidth = 35; }));
  EXPECT_EQ(Chars(keys.seen[0], 5, 3, 39), path.substr(0, 35));
  EXPECT_EQ(keys.seen[0].At(40, 3).ch, ' ');  // nothing past the 35 cells
  // End: the last 34 characters, the cursor in the last visible cell.
  EXPECT_EQ(Chars(keys.seen[1], 5, 3, 39), path.substr(116) + std::string(1, '\xB0'));
  // The view starts at position 117 and the cursor is at 151, one past the text: 5 + 151 - 117 =
  // column 39, the last of the 35 cells.
  EXPECT_EQ(keys.seen[1].CursorX(), 39);
  EXPECT_EQ(Chars(keys.seen[2], 5, 3, 39), path.substr(0, 35));
  EXPECT_EQ(keys.seen[2].CursorX(), 5);
  EXPECT_EQ(Chars(screen, 5, 3, 39), path.substr(0, 35));
  EXPECT_EQ(text, path);
}

TEST_F(FieldEditorTest, TypingAndBackspaceMoveTheView) {
  keys.Type("abcdefghij");
  keys.Press(key::kBackspace);
  keys.Press(key::kBackspace);
  keys.Press(key::kBackspace);
  keys.Press(key::kEnter);
  std::string text;
  Edit(text, 20, With([](auto& o) { o.DisplayWidth = 5; }));
  // After ten characters: P 11, the view from S 7.
  EXPECT_EQ(Chars(keys.seen[10], 5, 3, 9), "ghij\xB0");
  // Column 5 + P - S is 5 + 11 - 7 = 9, the last of the five cells.
  EXPECT_EQ(keys.seen[10].CursorX(), 9);
  // The third Backspace brings P to S + 1: the view moves back two.
  EXPECT_EQ(Chars(keys.seen[13], 5, 3, 9), "efg\xB0\xB0");
  // S is now 5, so e, f and g are followed by two empty cells, and P 8 gives column 5 + 8 - 5 = 8.
  EXPECT_EQ(keys.seen[13].CursorX(), 8);
  EXPECT_EQ(text, "abcdefg");
}

TEST_F(FieldEditorTest, TheViewFollowsTheCursorOneCellAtATime) {
  auto rights = [](int n) {
    // n is captured by copy, because the returned function runs after the outer one has finished.
    return [n](ScriptedKeyboard& k) {
      for (int i = 0; i < n; ++i) k.PressExtended(key::kRight);
    };
  };
  auto endThenLefts = [](int n) {
    return [n](ScriptedKeyboard& k) {
      End(k);
      for (int i = 0; i < n; ++i) k.PressExtended(key::kLeft);
    };
  };
  const struct {
    const char* name;
    std::function<void(ScriptedKeyboard&)> keys;
    std::string view;  // the five cells of the field before Enter
    // Column of the cursor in a field from 5 to 9. Five Rights from position 1 reach 6, which is
    // outside the cells for 1 to 5, so the view starts at 2 and the cursor stays in column 9.
    int cursorX;
  } cases[] = {
      {"the last cell is reached without scrolling", rights(4), "abcde", 9},
      {"one more Right scrolls by one", rights(5), "bcdef", 9},
      {"End shows the text's end and one empty cell", endThenLefts(0), "ghij\xB0", 9},
      {"Left inside the view moves only the cursor", endThenLefts(4), "ghij\xB0", 5},
      {"Left past the first cell scrolls back by one", endThenLefts(5), "fghij", 5},
      {"Del in a scrolled view pulls the rest in",
       [=](ScriptedKeyboard& k) {
         // Four Lefts from position 11 reach 7, the g in the first cell. Deleting it draws h, i
         // and j one cell to the left, and the view itself does not move.
         endThenLefts(4)(k);
         k.PressExtended(key::kDel);
       },
       "hij\xB0\xB0", 5},
  };
  for (const auto& c : cases) {
    screentest::WatchingKeyboard script;
    c.keys(script);
    script.Press(key::kEnter);
    platform::SetKeyboard(&script);
    std::string text = "abcdefghij";
    Edit(text, 20, With([](auto& o) { o.DisplayWidth = 5; }));
    // The last copy is taken just before Enter is read, so it still shows the scrolled view and
    // not the final drawing.
    EXPECT_EQ(Chars(script.seen.back(), 5, 3, 9), c.view) << c.name;
    EXPECT_EQ(script.seen.back().CursorX(), c.cursorX) << c.name;
    EXPECT_EQ(Attrs(script.seen.back(), 5, 3, 9), Repeat(0x1F, 5)) << c.name;
  }
}

TEST_F(FieldEditorTest, ColourPromptWindow) {
  // Ctrl+P opens the prompt, the first Enter accepts the colour it offers and the second ends the
  // field, so seen[1] shows the prompt and seen[2] the field after it.
  keys.Press(key::kCtrlP);
  keys.Press(key::kEnter);
  keys.Press(key::kEnter);
  std::string text = "AB";
  Edit(text, 10, {});
  const TextScreen& prompt = keys.seen[1];
  EXPECT_EQ(Chars(prompt, 28, 11, 52), "\xD5\xCD\xB5 Color \xC6" + Repeat(0xCD, 13) + "\xB8");
  EXPECT_EQ(Chars(prompt, 30, 13, 44), "Enter Sequence:");
  EXPECT_EQ(Attrs(prompt, 30, 13, 30), "\x03");
  EXPECT_EQ(Chars(prompt, 30, 14, 33), ">070");
  // The mark has its own colour; the three digits after it are drawn as a field in edit colours.
  EXPECT_EQ(Attrs(prompt, 30, 14, 33), "\x09\x1F\x1F\x1F");
  EXPECT_EQ(prompt.CursorX(), 31);
  EXPECT_EQ(prompt.CursorStart(), 6);  // the prompt starts in overwrite mode
  // Back in the field: the prompt's cells are given back, the code stands
  // before the cursor, which has the shape of the field's mode.
  const TextScreen& after = keys.seen[2];
  // Read one column beyond the frame, which ends at 52, so a leftover at its right edge would be
  // noticed.
  EXPECT_EQ(Chars(after, 28, 11, 53), Repeat(' ', 26));
  EXPECT_EQ(Chars(after, 5, 3, 12), "%070%AB\xB0");
  // The five characters of the code moved the cursor from position 1 to 6, which is column 10.
  EXPECT_EQ(after.CursorX(), 10);
  EXPECT_EQ(after.CursorY(), 3);
  EXPECT_EQ(after.CursorStart(), 4);
  EXPECT_EQ(Attrs(after, 5, 3, 5), "\x1F");
  EXPECT_EQ(text, "%070%AB");
}

}  // namespace
}  // namespace screen
