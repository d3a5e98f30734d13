#include "bench/minimal_read.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWindowSize = 64 * 1024;

std::uint32_t U32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

std::uint16_t U16(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

// The file of `files` whose extension is `extension` (upper case), in
// either case; empty when there is none.
fs::path WithExtension(const std::vector<fs::path>& files, std::string_view extension) {
  for (const fs::path& file : files) {
    std::string ext = file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == extension) return file;
  }
  return {};
}

// A file read through a window of 64 KiB, loaded afresh from where a read
// falls outside it.
class Window {
 public:
  explicit Window(const fs::path& file)
      : fd_(open(file.c_str(), O_RDONLY | O_CLOEXEC)),
        bytes_(std::make_unique_for_overwrite<char[]>(kWindowSize)) {}
  ~Window() {
    if (fd_ >= 0) close(fd_);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // `count` bytes (at most the window's size) at `at`; nullptr where the
  // file does not hold them all.
  const char* At(std::uint64_t at, std::size_t count) {
    if (at < start_ || at + count > start_ + filled_) Load(at);
    return at + count <= start_ + filled_ ? bytes_.get() + (at - start_) : nullptr;
  }

  // The bytes held from `at` on, at most `count`; empty past the file's end.
  std::string_view Run(std::uint64_t at, std::uint64_t count) {
    if (at < start_ || at >= start_ + filled_) Load(at);
    if (at >= start_ + filled_) return {};
    const std::uint64_t held = std::min<std::uint64_t>(start_ + filled_ - at, count);
    return {bytes_.get() + (at - start_), static_cast<std::size_t>(held)};
  }

 private:
  void Load(std::uint64_t at) {
    const ssize_t got = pread(fd_, bytes_.get(), kWindowSize, static_cast<off_t>(at));
    start_ = at;
    filled_ = got > 0 ? static_cast<std::size_t>(got) : 0;
  }

  int fd_;
  std::unique_ptr<char[]> bytes_;
  std::uint64_t start_ = 0;
  std::size_t filled_ = 0;
};

// Counts a line as the store's reading is counted: control lines apart.
void CountLine(std::string_view line, MinimalLines lines, MinimalRead& read) {
  if (lines == MinimalLines::kStrings) {
    std::string kept(line);
    benchmark::DoNotOptimize(kept.data());
    line = kept;
    if (kept.empty() || kept.front() != '\x01') read.textBytes += kept.size() + 1;
    return;
  }
  benchmark::DoNotOptimize(line.data());
  if (line.empty() || line.front() != '\x01') read.textBytes += line.size() + 1;
}

// Every line of `length` bytes of text at `at`, each ended by a carriage
// return; a line that spans two windows is put together in `joined`. A last
// line without its carriage return ends at a zero byte (a Squish text's
// end) and is a line only when anything is left of it.
void ReadTextLines(Window& text, std::uint64_t at, std::uint64_t length, MinimalLines lines,
                   std::string& joined, MinimalRead& read) {
  const std::uint64_t end = at + length;
  joined.clear();
  while (at < end) {
    const std::string_view run = text.Run(at, end - at);
    if (run.empty()) break;
    const char* p = run.data();
    const char* const stop = p + run.size();
    while (p < stop) {
      const auto* cr =
          static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
      if (cr == nullptr) {
        joined.append(p, static_cast<std::size_t>(stop - p));
        break;
      }
      if (joined.empty()) {
        CountLine(std::string_view(p, static_cast<std::size_t>(cr - p)), lines, read);
      } else {
        joined.append(p, static_cast<std::size_t>(cr - p));
        CountLine(joined, lines, read);
        joined.clear();
      }
      p = cr + 1;
    }
    at += run.size();
  }
  const std::string_view last = std::string_view(joined).substr(0, joined.find('\0'));
  if (!last.empty()) CountLine(last, lines, read);
}

}  // namespace

// JAM: the index records (.JDX) in order; the header each points at (.JHR),
// with its subfields, of which the names and the subject are looked at; the
// text (.JDT) at the header's offset.
MinimalRead MinimalReadJam(const std::vector<fs::path>& files, MinimalLines lines) {
  constexpr std::size_t kFixed = 76;
  MinimalRead read;
  Window index(WithExtension(files, ".JDX"));
  Window headers(WithExtension(files, ".JHR"));
  Window text(WithExtension(files, ".JDT"));
  if (!index.IsOpen() || !headers.IsOpen() || !text.IsOpen()) return read;
  std::string joined;
  for (std::uint64_t record = 0;; record += 8) {
    const char* entry = index.At(record, 8);
    if (entry == nullptr) break;
    const std::uint32_t hdrOffset = U32(entry + 4);
    // A deleted message, or the header block (which has the signature too).
    if (hdrOffset == 0xFFFFFFFF || hdrOffset < 1024) continue;
    const char* fixed = headers.At(hdrOffset, kFixed);
    if (fixed == nullptr || std::memcmp(fixed, "JAM", 4) != 0) continue;
    const std::uint32_t subfieldLength = U32(fixed + 8);
    const std::uint32_t textOffset = U32(fixed + 60);
    const std::uint32_t textLength = U32(fixed + 64);
    if (subfieldLength <= kWindowSize - kFixed) {
      const char* header = headers.At(hdrOffset, kFixed + subfieldLength);
      const char* subfields = header != nullptr ? header + kFixed : nullptr;
      for (std::uint32_t p = 0; subfields != nullptr && p + 8 <= subfieldLength;) {
        const std::uint16_t id = U16(subfields + p);
        const std::uint32_t dataLength = std::min(U32(subfields + p + 4), subfieldLength - p - 8);
        if (id == 2 || id == 3 || id == 6) {  // sender, receiver, subject
          benchmark::DoNotOptimize(std::string_view(subfields + p + 8, dataLength));
        }
        p += 8 + dataLength;
      }
    }
    ReadTextLines(text, textOffset, textLength, lines, joined, read);
    ++read.messages;
  }
  return read;
}

// Squish: the index records (.SQI) as many as the base header counts; the
// frame each points at (.SQD): its frame header, the message header with
// the names and the subject, the control area passed over, the text.
MinimalRead MinimalReadSquish(const std::vector<fs::path>& files, MinimalLines lines) {
  constexpr std::size_t kMessageHeader = 238;
  MinimalRead read;
  Window index(WithExtension(files, ".SQI"));
  Window data(WithExtension(files, ".SQD"));
  if (!index.IsOpen() || !data.IsOpen()) return read;
  const char* base = data.At(0, 132);
  if (base == nullptr) return read;
  const std::uint32_t baseLength = U32(base);
  const std::uint32_t count = U32(base + 4);
  const std::uint16_t frameHeader = U16(base + 130);
  std::string joined;
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* entry = index.At(std::uint64_t{i} * 12, 12);
    if (entry == nullptr) break;
    const std::uint32_t frame = U32(entry);
    if (frame < baseLength) continue;  // no frame: a record being written
    const char* head = data.At(frame, frameHeader + kMessageHeader);
    if (head == nullptr) continue;
    const std::uint32_t messageLength = U32(head + 16);
    const std::uint32_t controlLength = U32(head + 20);
    const char* message = head + frameHeader;
    benchmark::DoNotOptimize(std::string_view(message + 4, strnlen(message + 4, 36)));
    benchmark::DoNotOptimize(std::string_view(message + 40, strnlen(message + 40, 36)));
    benchmark::DoNotOptimize(std::string_view(message + 76, strnlen(message + 76, 72)));
    const std::uint64_t textAt =
        std::uint64_t{frame} + frameHeader + kMessageHeader + controlLength;
    const std::uint64_t textLength = messageLength > kMessageHeader + controlLength
                                         ? messageLength - kMessageHeader - controlLength
                                         : 0;
    ReadTextLines(data, textAt, textLength, lines, joined, read);
    ++read.messages;
  }
  return read;
}

}  // namespace bench
