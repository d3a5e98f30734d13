/*
 * Drives a tmux server through its command line: each operation builds a command, runs it through
 * the shell and returns what it printed. The constructor starts the server, and later calls reach
 * it by the same socket path. Error messages are dropped, so a failed command shows only as
 * missing output. Sending keys does not wait for the program to react, so a test polls for the
 * expected screen before it reads rows.
 */
#include "tmux_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {

namespace {

int sessionsStarted = 0;

// What the command printed on standard output.
std::string OutputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// UTF-8 to code points.
std::u32string Decoded(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the number of bytes that follow, and the mask keeps its payload bits:
    // for E2 94 80, extra is 2, the mask is 0x0F and code goes 0x2, 0x94, 0x2500.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < utf8.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += code;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and opens
  // them again.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool TmuxSession::Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const TempTree& tree, const std::string& shellCommand, int columns,
                         int rows)
    // A socket of its own for each session: a server just told to end may
    // still hold the previous one.
    : socket_(tree / ("tmux-" + std::to_string(++sessionsStarted) + ".sock")), rows_(rows) {
  Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
       ShellQuoted(shellCommand));
}

void TmuxSession::Resize(int columns, int rows) {
  // Rows() fits its result to this height, so it must follow the window.
  rows_ = rows;
  Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

TmuxSession::~TmuxSession() { Tmux("kill-server"); }

void TmuxSession::Keys(std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) Tmux("send-keys " + ShellQuoted(key));
}

void TmuxSession::Text(std::string_view text) { Tmux("send-keys -l " + ShellQuoted(text)); }

std::string TmuxSession::Capture() { return Tmux("capture-pane -p"); }

std::vector<std::u32string> TmuxSession::Rows() {
  std::vector<std::u32string> rows;
  const std::string text = Capture();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    rows.push_back(Decoded(std::string_view(text).substr(start, end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Pads with empty rows or cuts to the height, so a test can index any row even when the capture
  // came back empty.
  rows.resize(static_cast<std::size_t>(rows_));
  return rows;
}

std::string TmuxSession::Display(std::string_view format) {
  return Tmux("display -p " + ShellQuoted(format));
}

void TmuxSession::RecordOutput(const std::filesystem::path& file) {
  // Quoted twice: the inner quotes are for the shell that tmux starts, the outer for the one
  // running this command.
  Tmux("pipe-pane -o " + ShellQuoted("cat >> " + ShellQuoted(file.string())));
}

bool TmuxSession::WaitUntil(const std::function<bool()>& condition) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // A last check after the final sleep, as the condition may have come true during it.
  return condition();
}

bool TmuxSession::WaitFor(std::string_view text) {
  return WaitUntil([&] { return Capture().find(text) != std::string::npos; });
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  // The empty configuration keeps the user's own tmux settings out of the test.
  return OutputOf("env -u TMUX -u NO_COLOR LANG=C.UTF-8 tmux -u -f /dev/null -S " +
                  ShellQuoted(socket_.string()) + " " + arguments + " 2>/dev/null");
}

std::u32string At(const std::u32string& row, int x, std::size_t length) {
  // Column 0 wraps to the largest size_t and so gives an empty string, like a column past the end.
  const auto from = static_cast<std::size_t>(x - 1);
  return from < row.size() ? row.substr(from, length) : std::u32string();
}

}  // namespace testsupport
