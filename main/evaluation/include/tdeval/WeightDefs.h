#pragma once
// Weighting definitions: how the measurements of one vibration class are
// evaluated (standard, frequency weighting per axis, running r.m.s. time
// constant, weighting done by the meter, load criterion, k factors). The
// program holds 22 built-in definitions followed by the user's own, which
// live in the file "User.uwd" of the program folder. Every definition has a
// 64-bit identifier computed from its evaluation parameters (MakeId); projects,
// data blocks, the settings and the diagram configuration store only that.
//
// Record image (TBewertDataStru, 892 bytes, little-endian):
//     0   8  Id           Int64
//     8 256  Name         short string (Windows-1252)
//   264   1  UserDefined  0 built-in, 1 user definition
//   265   1  VibClass     0 whole-body, 1 hand-arm, 2 building
//   266   1  TiOption     0 Ti 0.125 s, 1 Ti 1 s, 2 Ti 8 s, 3 UserTi
//   267   8  UserTi       Double, s
//   275   1  NormCode
//   276   3  WeightingX, WeightingY, WeightingZ
//   279   1  HwFilter     1: the meter has weighted the data already
//   280 256  Comment1     short string
//   536 256  Comment2     short string (a comment is split at character 255)
//   792   1  Criterion    0 health, 1 comfort, 2 kinetosis
//   793  24  Kx, Ky, Kz   Double k factors of the axes
//   817  75  reserved     written as zero
//
// File "User.uwd" (little-endian): +0 Int32 version (200 written; 101 and
// 200 read), +4 Int32 record count n, +8 50 reserved bytes (zero), +58
// Word CRC-16 of bytes 0..57, +60 Word CRC-16 of the n records (0 for none),
// +62 the n user definitions. Version 101 records get Criterion 0 and k
// factors 1.4, 1.4, 1.0 (hand-arm: 1, 1, 1) when read. Stored identifiers
// are ignored: every record's Id is recomputed when read.
//
// Texts are UTF-8 inside. Result codes are kel::TErrorCode values.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kel {

class TMainServices;
class TTdIniFile;

struct TBewertDataStru {
    static constexpr std::size_t Size = 892;

    int64_t Id = 0;
    std::string Name;          // at most 255 characters are stored
    uint8_t UserDefined = 0;
    TVibClass VibClass = 0;
    TTiOption TiOption = 0;
    double UserTi = 0.0;       // s; option 3: 0.05..50 s
    TNormCode NormCode = 0;
    TWeightingCode WeightingX = 0;
    TWeightingCode WeightingY = 0;
    TWeightingCode WeightingZ = 0;
    uint8_t HwFilter = 0;
    std::string Comment1;
    std::string Comment2;
    TCriteriaCode Criterion = 0;
    double Kx = 0.0;
    double Ky = 0.0;
    double Kz = 0.0;

    bool operator==(const TBewertDataStru&) const = default;
};

using TBewertDataList = std::vector<TBewertDataStru>;

// The record's 892-byte image, and back (Id as stored, not recomputed).
void encodeBewertData(const TBewertDataStru& def, std::span<uint8_t, TBewertDataStru::Size> out);
TBewertDataStru decodeBewertData(std::span<const uint8_t, TBewertDataStru::Size> bytes);

inline constexpr int32_t UserFileVersion = 200;
inline constexpr int32_t UserFileVersionOld = 101;
inline constexpr std::size_t UserFileHeaderSize = 62;
// "User.uwd" beyond this (some 18,000 definitions) is refused unread, as a
// damaged file.
inline constexpr uint64_t UserFileMaxBytes = 16u << 20;

// The identifier, from bit 62 down: user flag (62), VibClass (59-61),
// NormCode (52-58), WeightingX (45-51), WeightingY (38-44), WeightingZ
// (31-37), TiOption (28-30), CRC-16 (12-27) of the five Doubles UserTi, Kx,
// Ky, Kz and Criterion, bits 0-11 zero. Codes are widened as signed bytes
// before they are OR-ed in, as stored identifiers were made so. Name and
// comments do not count.
int64_t MakeId(const TBewertDataStru& def);

// The 22 built-in definitions with their identifiers; names and comments
// from the given text table.
TBewertDataList builtinWeightDefinitions(const TLangTable& texts);

// The file image of "User.uwd": version 200 and the definitions
// list[first .. first+k-1], where k counts the user definitions among the
// first `count` entries and first is the index of the first of them.
std::vector<uint8_t> userFileImage(const TBewertDataList& list, int count);

// Reads the bytes of a "User.uwd" file. errOk: list holds the n records with
// recomputed identifiers. errGeneral: shorter than its header, or a record
// count below 0 or beyond the bytes present (checked before anything is
// allocated); errFileDamaged: a CRC differs; errFileVersion: version neither
// 101 nor 200 (checked after the header CRC). list and n are changed only
// on errOk.
int readUserFile(std::span<const uint8_t> bytes, TBewertDataList& list, int& n);

// Keeper of the list of weighting definitions: entries 0..21 the built-ins,
// the user definitions behind them. Only the first Count entries are valid.
class TConfWeightForm {
public:
    static constexpr int BuiltinCount = 22;
    // Variants for older measurement files (Qv9) and the standard variants.
    static constexpr int Qv9WholeBodyIndex = 1;
    static constexpr int WholeBodyIndex = 2;
    static constexpr int Qv9HandArmIndex = 16;
    static constexpr int HandArmIndex = 17;

    // The built-ins alone; UserFileName empty. Reads no file. The error
    // boxes and messages go to mainServices (none: not shown).
    explicit TConfWeightForm(const TLangTable& texts = langTable(), TMainServices* mainServices = nullptr);

    // Start-up: the built-ins, then the user definitions of programFolder +
    // "User.uwd" (programFolder ends with a separator); then the defaults of
    // the two classes from the settings' WeightConfID_HA and _GK (the last
    // equal index wins; none: 17 and 2).
    void FormCreate(const std::string& programFolder, const TTdIniFile& settings);

    static int64_t MakeId(const TBewertDataStru& def) { return kel::MakeId(def); }

    // errOk with n records in list; errFileMissing (no message) when the file
    // does not exist; errGeneral after any other failure, which has been
    // shown in the error box (text 233 and the code, -1 for a read error).
    // n is 0 unless the result is errOk.
    int LoadUserFile(TBewertDataList& list, int& n, const std::string& fileName) const;
    // Writes userFileImage(list, count) atomically. errOk, or errGeneral
    // after message 232 (an error box) when the file cannot be written.
    int SaveUserFile(const TBewertDataList& list, int count, const std::string& fileName) const;

    // Lowest index below Count with this identifier, -1 when none.
    int IndexOfId(int64_t id) const;

    // The first definition that fits the instrument settings of the block's
    // first file (class, criterion, standard, and for every measurement
    // channel the weighting and the exact k factor of its axis). True and its
    // identifier in id when one is found; id unchanged otherwise.
    bool FindMatching(int64_t& id, const TMultiFileDataStru& block) const;

    // Evaluates the block with definition `index`: errNormUnavailable (index
    // outside 0..Count-1, block unchanged); otherwise the block's SumValid is
    // cleared, then errNormMismatch when file 0's measurement kind is of
    // another class than the definition (settings unchanged), else the
    // block takes NormCode, Name, Id, the three weightings, HwFilter,
    // TiOption and UserTi, and the result is errOk.
    int ApplyWeighting(TMultiFileDataStru& block, int index) const;

    TBewertDataList Definitions;
    int Count = 0;
    int DefaultWholeBody = WholeBodyIndex;
    int DefaultHandArm = HandArmIndex;
    int CurrentIndex = 0;
    TBewertDataStru CurrentDefinition;
    std::string UserFileName;

private:
    const TLangTable& texts_;
    TMainServices* mainServices_;
};

} // namespace kel
