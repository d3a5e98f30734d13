/*
 * Turns UTF-8 output into the terminal's character set. ConvertingBuffer gathers characters until
 * a newline or a flush, so that Converted gets whole lines rather than single bytes of a longer
 * sequence, and the result goes on to the target buffer.
 */
#include "reader/terminal_charset.h"

#include <langinfo.h>

#include <cerrno>
#include <vector>

namespace reader {

TerminalCharset::TerminalCharset(const std::string& codeset)
    : converter_(iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8")),
      lettersLocale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {}

TerminalCharset::~TerminalCharset() {
  if (Usable()) iconv_close(converter_);
  if (lettersLocale_ != nullptr) freelocale(lettersLocale_);
}

std::string TerminalCharset::Converted(std::string_view utf8) {
  const locale_t before = lettersLocale_ != nullptr ? uselocale(lettersLocale_) : nullptr;
  std::string result;
  std::vector<char> buffer(4 * utf8.size() + 16);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  while (inLeft > 0) {
    char* out = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t done = iconv(converter_, &in, &inLeft, &out, &outLeft);
    result.append(buffer.data(), out);
    // On E2BIG iconv has already advanced `in` and `inLeft`, so the next round goes on from there
    // with the buffer emptied.
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A byte that is no UTF-8, or a character with no stand-in at all.
    result += '?';
    ++in;
    --inLeft;
  }
  if (before != nullptr) uselocale(before);
  return result;
}

std::string LocaleCodeset() {
  // The empty name reads the locale from the environment without changing the program's own; null
  // means that locale is not available.
  const locale_t user = newlocale(LC_CTYPE_MASK, "", nullptr);
  if (user == nullptr) return "UTF-8";
  const std::string codeset = nl_langinfo_l(CODESET, user);
  freelocale(user);
  return codeset.empty() ? "UTF-8" : codeset;
}

ConvertingBuffer::int_type ConvertingBuffer::overflow(int_type c) {
  // An eof argument carries no character, and not_eof gives a value that reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_ += traits_type::to_char_type(c);
  if (c == '\n' && sync() != 0) return traits_type::eof();
  return c;
}

int ConvertingBuffer::sync() {
  if (!pending_.empty()) {
    const std::string converted = charset_->Converted(pending_);
    pending_.clear();
    const auto size = static_cast<std::streamsize>(converted.size());
    if (target_->sputn(converted.data(), size) != size) return -1;
  }
  return target_->pubsync();
}

}  // namespace reader
