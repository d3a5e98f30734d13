// A real terminal for end-to-end tests: a tmux server of its own, on a socket
// in the test's tree, with one detached session (80 x 25 unless told) running
// a shell command. Keys go in through send-keys, the screen comes out through
// capture-pane. The server, and every program in the session, ends with the
// object.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "temp_tree.h"

namespace testsupport {

// The text in single quotes for sh, any quote inside it escaped.
std::string ShellQuoted(std::string_view text);

class TmuxSession {
 public:
  // Whether tmux is on the machine; the tests that need it skip without it.
  static bool Available();

  // Starts the session with `shellCommand` (run by sh). The terminal is
  // UTF-8 and in colour: TMUX and NO_COLOR of the test's own environment are
  // not passed on.
  TmuxSession(const TempTree& tree, const std::string& shellCommand, int columns = 80,
              int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by their tmux names ("Enter", "Down", "C-c", "y"), one after another.
  void Keys(std::initializer_list<std::string_view> keys);
  // Characters typed as they stand.
  void Text(std::string_view text);

  // The screen as text, each row ended by a line feed (UTF-8).
  std::string Capture();
  // Gives the terminal a new size, as a user resizing the window does.
  void Resize(int columns, int rows);

  // The rows as code points, so that a row can be read by column.
  std::vector<std::u32string> Rows();
  // A tmux format about the pane, such as "#{alternate_on} #{cursor_flag}",
  // followed by a line feed.
  std::string Display(std::string_view format);

  // From now on, everything the program writes to the terminal is added to
  // `file` as it stands (escape sequences, bells and all).
  void RecordOutput(const std::filesystem::path& file);

  // Polls until the condition holds; false after about ten seconds.
  static bool WaitUntil(const std::function<bool()>& condition);
  // Polls the screen until it shows the text.
  bool WaitFor(std::string_view text);

 private:
  std::string Tmux(const std::string& arguments);

  std::filesystem::path socket_;
  int rows_;
};

// The `length` code points at column x (from 1) of a row; shorter at its end.
std::u32string At(const std::u32string& row, int x, std::size_t length);

}  // namespace testsupport
