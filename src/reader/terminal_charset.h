// Output in the character set of the user's locale. brevmsg builds its text
// in UTF-8; under LANG=C or a Latin-1 locale a pager would show the bytes of
// a box-drawing line or an accented letter as <E2><94><80>, so each line is
// converted, characters the set has not taken to their nearest letters
// (é to e, ─ to -) and '?' where there is none.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace reader {

// Converts UTF-8 to the set `codeset` names ("ANSI_X3.4-1968" for LANG=C).
class TerminalCharset {
 public:
  explicit TerminalCharset(const std::string& codeset);
  ~TerminalCharset();
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open fails with (iconv_t)-1
  bool Usable() const { return converter_ != reinterpret_cast<iconv_t>(-1); }
  std::string Converted(std::string_view utf8);

 private:
  iconv_t converter_;
  // The nearest letters come from the LC_CTYPE in force during the
  // conversion; C.UTF-8's tables have them, the C locale's give '?'.
  locale_t lettersLocale_ = nullptr;
};

// The user's character set (LC_ALL, LC_CTYPE, LANG), without changing the
// program's own locale; "UTF-8" where none is set that names another.
std::string LocaleCodeset();

// A stream buffer that writes each line to `target` converted; what is
// left at the end is written by sync.
class ConvertingBuffer : public std::streambuf {
 public:
  ConvertingBuffer(std::streambuf* target, std::shared_ptr<TerminalCharset> charset)
      : target_(target), charset_(std::move(charset)) {}
  ~ConvertingBuffer() override { ConvertingBuffer::sync(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::streambuf* target_;
  std::shared_ptr<TerminalCharset> charset_;
  std::string pending_;
};

}  // namespace reader
