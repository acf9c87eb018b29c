#pragma once
// Mask files (".msk"): the masked time intervals of one measurement file,
// stored beside it; and the set of axes a measurement file carries. The
// data-block editor's methods of the same names call these.
//
// Layout, 382 bytes, little-endian:
//   offset  size  content
//        0     4  int32 version, 100
//        4     2  uint16 CRC-16 (CalcCRC16) of bytes 56..381
//        6    50  reserved, zero; not covered by the CRC
//       56     2  uint16 file id: HeaderCrc of the measurement file
//       58     4  int32 number of masked intervals, 0..20
//       62   320  20 x (double t0, double t1): start and end in s from the
//                 start of the file's evaluated part; slots beyond the
//                 count are not significant but always stored
//
// In memory the masks are TMeasFileInfo's MaskOn, MaskCount, MaskIntervals
// and MaskID (CalcMaskID of TimeBook.h).
//
// Failures are shown, when a TMainServices is given, as an error box (kind
// error, OK button) with the text of the given number, CR LF and the mask
// file's name; the result is a kel::TErrorCode.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kel {

class TMainServices;

inline constexpr std::size_t MaskFileSize = 382;
inline constexpr int32_t MaskFileVersion = 100;
inline constexpr std::size_t MaskFileCrcStart = 56;

// The mask file of a measurement file: its folder (with "/"), its name
// without extension, "_", the extension without its dot, ".msk"
// ("dir/m0001.vmd" -> "dir/m0001_vmd.msk", "m0001" -> "m0001_.msk"). A name
// without a folder gives a name without a folder (relative to the working
// folder), never one at the file-system root.
std::string GetMaskFileName(const std::string& measFileName);

// Decodes the bytes of a mask file into info (no error box). First
// MaskCount and MaskID := 0. Then: fewer than 382 bytes -2; version other
// than 100 -6; CRC mismatch -5; a count outside 0..20 -4 (the masks stay
// empty in each case). A file id other than info.HeaderCrc belongs to another
// recording: 0 and no masks, MaskOn unchanged. Otherwise the count and all 20
// slots are taken over, MaskOn := true, MaskID := CalcMaskID(info); 0. Bytes
// beyond the 382nd are ignored.
int DecodeMaskFile(std::span<const uint8_t> bytes, TMeasFileInfo& info);

// The 382 bytes of info's masks: version 100, file id HeaderCrc, MaskCount as
// it stands, all 20 slots, the CRC. MaskOn is not looked at.
std::array<uint8_t, MaskFileSize> EncodeMaskFile(const TMeasFileInfo& info);

// Loads the mask file into info. No file (or not a regular file): MaskCount
// and MaskID := 0, MaskOn := false; 0. Otherwise DecodeMaskFile; a file that
// cannot be opened or read gives -2. Every failure shows text 295.
int LoadMaskFile(const std::string& maskFileName, TMeasFileInfo& info, const TLangTable& texts = langTable(),
                 TMainServices* services = nullptr);

// Saves info's masks. MaskCount 0: an existing mask file is deleted (-3 and
// text 296 when that fails; 0 when there was none). Otherwise the file is
// written atomically (EncodeMaskFile); -3 and text 297 when that fails.
int SaveMaskFile(const std::string& maskFileName, const TMeasFileInfo& info, const TLangTable& texts = langTable(),
                 TMainServices* services = nullptr);

// Bit (1 << code) for each of the file's ChannelCount channels whose
// direction code lies in 0..5 (X2, Y2, Z2, X1, Y1, Z1); other codes add
// nothing. Files of one data block must give equal masks.
uint8_t ChannelAxisMask(const TMeasFileInfo& info);

} // namespace kel
