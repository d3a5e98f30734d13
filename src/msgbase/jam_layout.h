// The JAM base's four files as laid out on disk: offsets of the header block,
// the fixed message header, subfield identifiers, attribute bits and record
// sizes. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace msgbase::jam {

// Header block at offset 0 of the .JHR file.
inline constexpr std::size_t kBlockSize = 1024;
inline constexpr std::size_t kBlockSignature = 0;
inline constexpr std::size_t kBlockDateCreated = 4;
inline constexpr std::size_t kBlockModCounter = 8;
inline constexpr std::size_t kBlockActiveMsgs = 12;
inline constexpr std::size_t kBlockPasswordCrc = 16;
inline constexpr std::size_t kBlockBaseMsgNum = 20;

// Fixed message header; its subfields follow directly.
inline constexpr std::size_t kFixedSize = 76;
inline constexpr std::size_t kMsgSignature = 0;
inline constexpr std::size_t kMsgRevision = 4;
inline constexpr std::size_t kMsgSubfieldLen = 8;
inline constexpr std::size_t kMsgTimesRead = 12;
inline constexpr std::size_t kMsgIdCrc = 16;
inline constexpr std::size_t kMsgReplyCrc = 20;
inline constexpr std::size_t kMsgReplyTo = 24;
inline constexpr std::size_t kMsgReply1st = 28;
inline constexpr std::size_t kMsgReplyNext = 32;
inline constexpr std::size_t kMsgDateWritten = 36;
inline constexpr std::size_t kMsgDateReceived = 40;
inline constexpr std::size_t kMsgDateProcessed = 44;
inline constexpr std::size_t kMsgNumber = 48;
inline constexpr std::size_t kMsgAttribute = 52;
inline constexpr std::size_t kMsgAttribute2 = 56;
inline constexpr std::size_t kMsgTxtOffset = 60;
inline constexpr std::size_t kMsgTxtLen = 64;
inline constexpr std::size_t kMsgPasswordCrc = 68;
inline constexpr std::size_t kMsgCost = 72;

// Room for the subfields of one message, their 8-byte heads included.
inline constexpr std::size_t kSubfieldRoom = 4000;
inline constexpr std::size_t kSubfieldHead = 8;

inline constexpr std::uint32_t kNoCrc = 0xFFFFFFFF;
// "JAM" and a zero byte, at the start of the header block and of every header.
inline constexpr std::uint32_t kSignature = 0x004D414A;

// Index (.JDX) and last-read (.JLR) records.
inline constexpr std::uint32_t kIndexRecordSize = 8;
inline constexpr std::uint32_t kLastReadRecordSize = 16;
inline constexpr std::size_t kLastReadUserCrc = 0;
inline constexpr std::size_t kLastReadUserId = 4;
inline constexpr std::size_t kLastReadMsg = 8;
inline constexpr std::size_t kLastReadHighMsg = 12;

namespace subfield {
inline constexpr std::uint16_t kOAddress = 0;
inline constexpr std::uint16_t kDAddress = 1;
inline constexpr std::uint16_t kSenderName = 2;
inline constexpr std::uint16_t kReceiverName = 3;
inline constexpr std::uint16_t kMsgId = 4;
inline constexpr std::uint16_t kReplyId = 5;
inline constexpr std::uint16_t kSubject = 6;
inline constexpr std::uint16_t kPid = 7;
inline constexpr std::uint16_t kTrace = 8;
inline constexpr std::uint16_t kEnclosedFile = 9;
inline constexpr std::uint16_t kEnclosedFreq = 11;
inline constexpr std::uint16_t kFtsKludge = 2000;
inline constexpr std::uint16_t kSeenBy2d = 2001;
inline constexpr std::uint16_t kPath2d = 2002;
inline constexpr std::uint16_t kFlags = 2003;
inline constexpr std::uint16_t kTzUtc = 2004;
}  // namespace subfield

namespace attribute {
inline constexpr std::uint32_t kLocal = 0x00000001;
inline constexpr std::uint32_t kPrivate = 0x00000004;
inline constexpr std::uint32_t kRead = 0x00000008;
inline constexpr std::uint32_t kSent = 0x00000010;
inline constexpr std::uint32_t kKillSent = 0x00000020;
inline constexpr std::uint32_t kHold = 0x00000080;
inline constexpr std::uint32_t kCrash = 0x00000100;
inline constexpr std::uint32_t kDirect = 0x00000400;
inline constexpr std::uint32_t kFileRequest = 0x00001000;
inline constexpr std::uint32_t kFileAttach = 0x00002000;
inline constexpr std::uint32_t kReceiptReq = 0x00010000;
inline constexpr std::uint32_t kConfirmReq = 0x00020000;
inline constexpr std::uint32_t kTypeLocal = 0x00800000;
inline constexpr std::uint32_t kTypeEcho = 0x01000000;
inline constexpr std::uint32_t kTypeNet = 0x02000000;
inline constexpr std::uint32_t kDeleted = 0x80000000;
}  // namespace attribute

}  // namespace msgbase::jam
