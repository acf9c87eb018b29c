#pragma once
// The byte codes of standards, weightings, channels, measurement kinds,
// criteria and units, their tables and texts, and the conversions from the
// meters' codes to the codes the evaluation uses. The tables are the same in
// both programs. Texts are UTF-8.
//
// Two channel numberings meet here:
//   instrument channel index (header block index): 0 X1, 1 Y1, 2 Z1, 3 X2, 4 Y2, 5 Z2
//   TDirectionCode:                                0 X2, 1 Y2, 2 Z2, 3 X1, 4 Y1, 5 Z1,
//                                                  6 Noise, 255 unassigned
// The axis of direction codes 0..5 is code % 3 (X, Y, Z); any other code counts as Z.

#include "instrument/Records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kel {

inline constexpr TDirectionCode DirectionUnassigned = 255;
inline constexpr TDirectionCode DirectionNoise = 6;
inline constexpr TNormCode NormCodeNone = 255;
inline constexpr TNormCode NormCodeUnknown = 254;

// Measurement kinds.
inline constexpr TMeasKind mkHandArm = 0;
inline constexpr TMeasKind mkWholeBody = 1;
inline constexpr TMeasKind mkSpecial = 2;
inline constexpr TMeasKind mkHandArmHiDyn = 3;
inline constexpr TMeasKind mkWholeBodyLongTerm = 4;
inline constexpr TMeasKind mkBuilding = 5;

// A row of the table of evaluation standards.
struct TBewertNormStru {
    TNormCode Code;
    std::string_view Name;
    TVibClass Region;  // 0 whole-body, 1 hand-arm, 2 building
    uint8_t Quantity;  // 1 accelerations, 2 velocities
};

// A row of the table of frequency weightings; (Code, Standard) picks a row.
struct TWeightingClassStru {
    TWeightingCode Code;
    std::string_view Name;
    TVibClass Region;
    TNormCode Standard; // 0 for the rows that belong to no standard
};

// Lookups by code take the first matching row; row 11 repeats row 6.
extern const std::array<TBewertNormStru, 15> BewertNormTable;
extern const std::array<TWeightingClassStru, 18> WeightingClassTable;

// By TDirectionCode 0..6.
extern const std::array<std::string_view, 7> DirectionNames;
// By axis 0..2.
extern const std::array<std::string_view, 3> AxisNames;
// By A(8) norm index 0..4.
extern const std::array<std::string_view, 5> A8NormNames;
// By TTiOption 0..3.
extern const std::array<std::string_view, 4> TimeBaseNames;

inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr double SecToDays = 1.0 / 86400.0;
inline constexpr double HoursToDays = 1.0 / 24.0;

// The code conversions and the converter's fixed English texts. TKel710Data
// inherits them. All are pure functions.
struct TKel710Codes {
    // 1..8 unchanged, 9 -> 20, 11 -> 100, 12 -> 101; 0, 10 and any other -> 0.
    static TWeightingCode WeightingToCode(int32_t weighting);
    // Instrument channel index -> TDirectionCode; any other index -> -1
    // (stored in a byte field as 255, unassigned).
    static int32_t ChannelIndexToDirection(int32_t index);
    // 0, 1 and 5 unchanged; any other kind -> 1.
    static TMeasKind NormaliseMeasKind(int32_t kind);
    // The meter's standard -> the evaluation's; 255 stays 255 (none), an
    // unlisted value (0 included) gives 254 (unknown).
    static TNormCode StandardToNormCode(int32_t standard);
    // Quantity of the first BewertNormTable row with that code; 0 for none.
    static uint8_t StandardQuantity(int32_t normCode);
    static std::string StandardText(int32_t standard);
    static std::string CriteriaText(int32_t criteria);
    static std::string MeasKindText(int32_t kind);
    // Name of a TInstrumentWeighting; "???" above 12.
    static std::string WeightingText(int32_t weighting);
    // "X1" .. "Z2" by instrument channel index; "??" otherwise.
    static std::string ChannelName(int32_t index);
    // Unit of a characteristic value as the converter prints it. valueKind 3
    // is a dose value (VDV), 5 a percentage, anything else a level.
    static std::string UnitText(const TEvalSettings& settings, TUnitKind unitKind, uint8_t valueKind);
    // Resets entries 0..5: Active false, Direction 255, Ti 0.125, Values and
    // CrestFactor -1.0, Label empty, UnitCode 7, Used true. Every other field
    // and the whole noise entry 6 keep their values.
    static void InitChanInfos(TChanInfoList& list);
};

} // namespace kel
