// Another program writing into a Squish base the way the common Linux tosser
// does: under the base's lock (a classic fcntl write lock on the data file's
// first byte) it links a new frame behind the last message, appends an index
// record whose offset is still 0 and counts the message in the base header;
// it gives the lock back, and only then writes the message into its frame and
// its real index record in place, without the lock.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "../support/le_bytes.h"
#include "msgbase/squish_area.h"

namespace msgbase::squishtest {

class PeerWriter {
 public:
  // A message begun under the lock and not yet written.
  struct Pending {
    std::uint32_t ofs = 0;
    std::uint32_t position = 0;  // index record, from 0
    std::uint32_t umsgid = 0;
    std::string text;
  };

  explicit PeerWriter(const std::string& basePath)
      : sqd_(::open((basePath + ".sqd").c_str(), O_RDWR)),
        sqi_(::open((basePath + ".sqi").c_str(), O_RDWR)) {}
  ~PeerWriter() {
    ::close(sqd_);
    ::close(sqi_);
  }
  PeerWriter(const PeerWriter&) = delete;
  PeerWriter& operator=(const PeerWriter&) = delete;
  bool Opened() const { return sqd_ >= 0 && sqi_ >= 0; }

  // The part under the lock; false when a file could not be read or written.
  bool Begin(std::string_view text, Pending& pending) {
    if (!LockByte(F_WRLCK)) return false;
    std::string base(256, '\0');
    bool ok = ::pread(sqd_, base.data(), base.size(), 0) == 256;
    const std::uint32_t numMsg = testsupport::U32(base, 4);
    const std::uint32_t uid = testsupport::U32(base, 20);
    const std::uint32_t lastFrame = testsupport::U32(base, 108);
    const std::uint32_t ofs = testsupport::U32(base, 120);  // end_frame
    const auto length = static_cast<std::uint32_t>(238 + text.size() + 1);
    if (ok && lastFrame != 0) {
      ok = ::pwrite(sqd_, testsupport::LE32(ofs).data(), 4, lastFrame + 4) == 4;
    } else if (ok) {
      Patch(base, 104, ofs);  // begin_frame
    }
    const std::string frame = std::string(testsupport::LE32(0xAFAE4453)) + testsupport::LE32(0) +
                              testsupport::LE32(lastFrame) + testsupport::LE32(length) +
                              testsupport::LE32(length) + testsupport::LE32(0) +
                              std::string(4, '\0');
    ok = ok && ::pwrite(sqd_, frame.data(), frame.size(), ofs) == 28;
    const std::string placeholder = testsupport::LE32(0) + testsupport::LE32(uid) +
                                    testsupport::LE32(SquishArea::NameHash("All"));
    ok = ok && ::pwrite(sqi_, placeholder.data(), 12, std::int64_t{numMsg} * 12) == 12;
    Patch(base, 4, numMsg + 1);
    Patch(base, 8, numMsg + 1);
    Patch(base, 20, uid + 1);
    Patch(base, 108, ofs);
    Patch(base, 120, ofs + 28 + length);
    ok = ok && ::pwrite(sqd_, base.data(), base.size(), 0) == 256;
    LockByte(F_UNLCK);
    pending = {ofs, numMsg, uid, std::string(text)};
    return ok;
  }

  // The part without the lock: the message into its frame, then its record.
  bool Finish(const Pending& pending) {
    std::string header(238, '\0');
    header.replace(4, 4, "Peer");
    header.replace(40, 3, "All");
    header.replace(76, 5, "Tossd");
    const std::string data = header + pending.text + std::string(1, '\0');
    const std::string record = testsupport::LE32(pending.ofs) + testsupport::LE32(pending.umsgid) +
                               testsupport::LE32(SquishArea::NameHash("All"));
    return ::pwrite(sqd_, data.data(), data.size(), pending.ofs + 28) ==
               static_cast<ssize_t>(data.size()) &&
           ::pwrite(sqi_, record.data(), 12, std::int64_t{pending.position} * 12) == 12;
  }

 private:
  static void Patch(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes.replace(at, 4, testsupport::LE32(value));
  }
  bool LockByte(short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(sqd_, F_SETLKW, &lock) == 0;
  }

  int sqd_;
  int sqi_;
};

}  // namespace msgbase::squishtest
