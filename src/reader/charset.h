// The character set a message is written in, as its CHRS (or the older
// CHARSET) control line names it, and the decoding of the message's bytes to
// Unicode for the terminal and for JSON. A message that names none is in code
// page 437, the character set of the PC that FidoNet grew up on.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace reader {

class MessageCharset {
 public:
  MessageCharset();  // code page 437

  // The character set a CHRS or CHARSET value names ("LATIN-1 2", "CP866 2",
  // "UTF-8 4", "IBMPC 2": the level number is ignored). A name the C
  // library cannot decode leaves code page 437.
  static MessageCharset Named(std::string_view chrsValue);

  // Text from the host (command-line arguments): UTF-8.
  static MessageCharset Utf8();

  // Every byte becomes one character, except in UTF-8 where a sequence does;
  // a byte the character set has no character for becomes U+FFFD. Control
  // bytes stay control characters, for the output to show as such.
  std::u32string Decode(std::string_view bytes) const;

  // Whether byte 0x8D is the soft carriage return that editors put where
  // they wrapped a paragraph. In UTF-8 it is part of a character, and in the
  // Cyrillic code pages CP866 and KOI8 it is a letter.
  bool SoftCrEndsLines() const { return softCrEndsLines_; }

  // Whether every printable ASCII byte (space to tilde) decodes to itself,
  // as it does in most character sets but not in the national variants of
  // ASCII (ISO 646: a German set's [ is an A with umlaut), so that a line of
  // such bytes alone may be shown without decoding.
  bool KeepsPrintableAscii() const { return keepsPrintableAscii_; }

  // The C library's name of the character set ("ISO-8859-1"); "CP437".
  const std::string& Name() const { return name_; }

 private:
  std::string name_ = "CP437";
  std::shared_ptr<void> converter_;  // iconv descriptor; none for code page 437
  bool softCrEndsLines_ = true;
  bool keepsPrintableAscii_ = true;  // code page 437 does
};

// The value of a CHRS or CHARSET control line (given without its SOH):
// "CHRS: LATIN-1 2" -> "LATIN-1 2". False for every other line.
bool CharsetControlValue(std::string_view controlLine, std::string& value);

}  // namespace reader
