#pragma once
// Data block files (".mfl"): a named list of up to 60 measurement files of one
// folder that are evaluated together, stored beside those files. The data
// block editor's routines of the same names (TEditFileListForm) call these.
//
// Layout, little-endian, doubles IEEE 754 binary64. Header, 327 bytes:
//   offset  size  content
//        0     4  int32 version: 101 written; 100 and 101 read
//        4     1  Kind: 0 hand-arm, 1 whole-body
//        5     8  double TotalSeconds: duration of the member files, s
//       13     4  int32 FileCount n, 1..60
//       17   256  short string Comment (bytes after the text not significant)
//      273    50  reserved, written as zeros, covered by the header CRC
//      323     2  uint16 CRC-16 (CalcCRC16) of bytes 0..322
//      325     2  uint16 CRC-16 of the n entries (n x entry size)
// The n entries follow at 327. Entry of version 101, 363 bytes:
//        0   256  short string FileName: a bare name, no folder
//      256     2  uint16 FileId: the member's HeaderCrc
//      258     1  Active: 1 = the file takes part in the evaluation
//      259     1  Masked: 1 = the file's masks are in use
//      260     2  uint16 ExposureMinutes assigned to the file (0 = none)
//      262   101  reserved, zero
// Entry of version 100, 260 bytes: the first 260 bytes of the above; read
// with ExposureMinutes 0.
//
// Member names come from outside: a name that holds a separator or a control
// character, or is "." or ".." (IsBareFileName), makes the whole file
// damaged (-5), so a
// crafted block can never make the program read or write elsewhere.
//
// Texts are UTF-8 inside, Windows-1252 on disk. Paths are UTF-8 with "/"
// separators. Results are kel::TErrorCode values.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kel {

class TMainServices;

inline constexpr std::size_t BlockFileHeaderSize = 327;
inline constexpr std::size_t BlockEntrySize = 363;
inline constexpr std::size_t BlockEntrySizeRev100 = 260;
inline constexpr int32_t BlockFileVersion = 101;
inline constexpr int32_t BlockFileVersionRev100 = 100;
inline constexpr int32_t MaxBlockEntries = TMultiFileDataStru::FileCapacity;
// The longest image a description can have; ReadBlockFile reads no more,
// since bytes after the entries are ignored.
inline constexpr std::size_t BlockFileMaxBytes =
    BlockFileHeaderSize + static_cast<std::size_t>(MaxBlockEntries) * BlockEntrySize;

// Bytes 4..272 of the file.
struct TDataBlockHeader {
    uint8_t Kind = 0;          // 0 hand-arm, 1 whole-body
    double TotalSeconds = 0.0; // s
    int32_t FileCount = 0;
    std::string Comment;       // kept as typed when BlockCommentFits

    bool operator==(const TDataBlockHeader&) const = default;
};

// Whether the description field keeps the comment as typed: at most 255
// characters whose stored form (Windows-1252, or the marked UTF-8 form of
// Cp1252.h when a character lies outside it) takes at most 255 bytes. The
// save dialog refuses typing that would make it false.
bool BlockCommentFits(const std::string& comment);

// One entry of a data block (the version 101 layout).
struct TMeasFileNameEntry {
    std::string FileName;        // bare name, at most 255 characters
    uint16_t FileId = 0;         // HeaderCrc of the measurement file
    uint8_t Active = 0;
    uint8_t Masked = 0;
    uint16_t ExposureMinutes = 0;

    bool operator==(const TMeasFileNameEntry&) const = default;
};

using TMeasFileNameList = std::vector<TMeasFileNameEntry>;

// Decodes a data block file's bytes, checks in this order:
//   -2  fewer than 327 bytes, or fewer than the n entries need;
//   -5  header CRC (bytes 0..322, the reserved bytes included) differs;
//   -6  version neither 100 nor 101;
//   -4  entry count outside 1..60 (before anything is sized);
//   -5  entry CRC differs, or a member name that is not a bare name.
// Bytes beyond the entries are ignored. header and list are changed only on
// success (list then holds FileCount entries).
int DecodeBlockFile(std::span<const uint8_t> bytes, TDataBlockHeader& header, TMeasFileNameList& list);

// The version 101 image of header and the first header.FileCount entries of
// list; reserved bytes zero. Result -4 (out untouched) when FileCount lies
// outside 1..60 or beyond the list, or a name is not a bare name; else 0.
int EncodeBlockFile(const TDataBlockHeader& header, const TMeasFileNameList& list, std::vector<uint8_t>& out);

// Reads a data block file. A missing file gives -9 without a message. Every
// other failure (-2 the file cannot be read, or a code of DecodeBlockFile)
// shows, when services are given, the error box (kind error, OK) with text
// 298, CR LF and the file name.
int ReadBlockFile(const std::string& fileName, TDataBlockHeader& header, TMeasFileNameList& list,
                  const TLangTable& texts = langTable(), TMainServices* services = nullptr);

// Writes a data block file atomically as version 101 (EncodeBlockFile). A
// header that cannot be encoded, or a failed write, gives -3 and the error
// box text 299, CR LF and the file name; an existing file is then untouched.
int WriteBlockFile(const std::string& fileName, const TDataBlockHeader& header, const TMeasFileNameList& list,
                   const TLangTable& texts = langTable(), TMainServices* services = nullptr);

// The inverse of loading a block: per file of the block, in order, its name,
// HeaderCrc, Valid, MaskOn and exposure minutes (limited to 0..65535); the
// sum of the files' Duration as TotalSeconds; Kind 0 when file 0's
// measurement kind is 0 or 3, else 1; FileCount and Comment of the block.
// An empty block gives an empty list. Result 0.
int BlockToFileList(const TMultiFileDataStru& block, TDataBlockHeader& header, TMeasFileNameList& list);

// For a name with the extension ".mfl" (any case) whose file reads without
// failure: seconds := 60 x the sum of ExposureMinutes over all entries
// (active or not); true. Otherwise false and seconds untouched. A failed
// read shows its box as ReadBlockFile does.
bool GetBlockExposure(const std::string& fileName, double& seconds, const TLangTable& texts = langTable(),
                      TMainServices* services = nullptr);

} // namespace kel
