// The Squish data file as laid out on disk: field offsets of the base header
// and of the message header. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace msgbase::squish {

// Base header at offset 0 of the .SQD file.
inline constexpr std::size_t kBaseLen = 0;
inline constexpr std::size_t kBaseNumMsg = 4;
inline constexpr std::size_t kBaseHighMsg = 8;
inline constexpr std::size_t kBaseSkipMsg = 12;
inline constexpr std::size_t kBaseHighWater = 16;
inline constexpr std::size_t kBaseUid = 20;
inline constexpr std::size_t kBaseName = 24;
inline constexpr std::size_t kBaseNameSize = 78;  // StrToAsciiz size: 77 characters and a zero
inline constexpr std::size_t kBaseBeginFrame = 104;
inline constexpr std::size_t kBaseLastFrame = 108;
inline constexpr std::size_t kBaseFreeFrame = 112;
inline constexpr std::size_t kBaseLastFreeFrame = 116;
inline constexpr std::size_t kBaseEndFrame = 120;
inline constexpr std::size_t kBaseMaxMsg = 124;
inline constexpr std::size_t kBaseKeepDays = 128;
inline constexpr std::size_t kBaseSzSqhdr = 130;
// A base header shorter than this does not hold the fields the store uses.
inline constexpr std::size_t kBaseFieldsEnd = 132;

// Frame header fields.
inline constexpr std::size_t kFrameHdrId = 0;
inline constexpr std::size_t kFrameHdrNext = 4;
inline constexpr std::size_t kFrameHdrPrev = 8;
inline constexpr std::size_t kFrameHdrLength = 12;
inline constexpr std::size_t kFrameHdrMsgLength = 16;
inline constexpr std::size_t kFrameHdrClen = 20;
inline constexpr std::size_t kFrameHdrType = 24;
inline constexpr std::size_t kFrameHdrReserved = 26;

// Message header (238 bytes) behind the frame header.
inline constexpr std::size_t kMsgAttr = 0;
inline constexpr std::size_t kMsgFrom = 4;
inline constexpr std::size_t kMsgTo = 40;
inline constexpr std::size_t kMsgSubj = 76;
inline constexpr std::size_t kMsgOrig = 148;
inline constexpr std::size_t kMsgDest = 156;
inline constexpr std::size_t kMsgDateWritten = 164;
inline constexpr std::size_t kMsgDateArrived = 168;
inline constexpr std::size_t kMsgUtcOfs = 172;
inline constexpr std::size_t kMsgReplyTo = 174;
inline constexpr std::size_t kMsgReplies = 178;
inline constexpr std::size_t kMsgUmsgid = 214;
inline constexpr std::size_t kMsgFtscDate = 218;
// StrToAsciiz sizes of the text fields.
inline constexpr std::size_t kNameSize = 35;
inline constexpr std::size_t kSubjSize = 72;
inline constexpr std::size_t kFtscDateSize = 20;

}  // namespace msgbase::squish
