/*
 * Handles the weighting definitions: their fixed-size byte image, the user file that stores them
 * as a CRC-checked run of such images, the built-in list, and the Id that identifies a definition
 * by its settings. TConfWeightForm keeps Definitions with the built-ins first and the user
 * definitions appended by FormCreate. FormCreate also picks the default hand-arm and whole-body
 * entries from the stored Ids. IndexOfId, FindMatching and ApplyWeighting search only the first
 * Count entries, so FormCreate must run before them for user definitions to be found.
 */
#include "tdeval/WeightDefs.h"

#include "instrument/CodeTables.h"
#include "instrument/Encoding.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/FileBytes.h"
#include "tddata/ByteFields.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace kel {

using namespace bytefield;

namespace {

// Offsets inside a definition's image.
constexpr std::size_t offId = 0;
// Each text field takes 256 bytes (name 8–263, comments 280–535 and 536–791), each double 8 bytes
// and each code one byte; the whole image is 892 bytes.
constexpr std::size_t offName = 8;
constexpr std::size_t offUserDefined = 264;
constexpr std::size_t offVibClass = 265;
constexpr std::size_t offTiOption = 266;
constexpr std::size_t offUserTi = 267;
constexpr std::size_t offNormCode = 275;
constexpr std::size_t offWeightingX = 276;
constexpr std::size_t offWeightingY = 277;
constexpr std::size_t offWeightingZ = 278;
constexpr std::size_t offHwFilter = 279;
constexpr std::size_t offComment1 = 280;
constexpr std::size_t offComment2 = 536;
constexpr std::size_t offCriterion = 792;
constexpr std::size_t offKx = 793;
constexpr std::size_t offKy = 801;
constexpr std::size_t offKz = 809;
constexpr std::size_t offReserved = 817;
static_assert(offReserved + 75 == TBewertDataStru::Size);

// Offsets inside "User.uwd".
constexpr std::size_t fileVersion = 0;
// The header CRC at 58 covers bytes 0–57; the records CRC at 60 covers every byte after the
// header.
constexpr std::size_t fileCount = 4;
constexpr std::size_t fileHeaderCrc = 58;
constexpr std::size_t fileRecordsCrc = 60;

// Numbers of the error message texts in the text table.
constexpr int kTextSaveError = 232;
constexpr int kTextLoadError = 233;

// Vibration classes.
constexpr int kWholeBody = 0;
constexpr int kHandArm = 1;
constexpr int kBuilding = 2;

// A piece of a built-in name or comment: a text of the text table or a literal.
struct Piece {
    // Text number 0 marks a literal piece, so text 0 itself can never be selected.
    Piece(int number) : text(number) {}
    Piece(const char* s) : literal(s) {}
    int text = 0;
    const char* literal = "";
};
using Pieces = std::initializer_list<Piece>;

std::string join(const TLangTable& texts, Pieces pieces)
{
    std::string s;
    for (const Piece& p : pieces)
        s += p.text != 0 ? texts.text(p.text) : std::string(p.literal);
    return s;
}

// UserDefined and HwFilter are not set here. The Id is formed last because MakeId reads all other
// fields. Ti option 0 gets a user Ti of 0.125, any other option 1.0.
TBewertDataStru builtin(const TLangTable& texts, Pieces name, int vibClass, int norm, int wx, int wy, int wz,
                        int tiOption, int criterion, double kx, double ky, double kz, Pieces comment1,
                        Pieces comment2)
{
    TBewertDataStru d;
    d.Name = join(texts, name);
    d.VibClass = static_cast<uint8_t>(vibClass);
    d.NormCode = static_cast<uint8_t>(norm);
    d.WeightingX = static_cast<uint8_t>(wx);
    d.WeightingY = static_cast<uint8_t>(wy);
    d.WeightingZ = static_cast<uint8_t>(wz);
    d.TiOption = static_cast<uint8_t>(tiOption);
    d.UserTi = tiOption == 0 ? 0.125 : 1.0;
    d.Criterion = static_cast<uint8_t>(criterion);
    d.Kx = kx;
    d.Ky = ky;
    d.Kz = kz;
    d.Comment1 = join(texts, comment1);
    d.Comment2 = join(texts, comment2);
    d.Id = MakeId(d);
    return d;
}

// The class a measurement kind belongs to, -1 for none.
int classOfMeasKind(int kind)
{
    // Kinds 0 and 3 are hand-arm, 1 and 4 whole-body and 5 building; anything else has no class.
    switch (kind) {
    case 0:
    case 3: return kHandArm;
    case 1:
    case 4: return kWholeBody;
    case 5: return kBuilding;
    default: return -1;
    }
}

// The definition's standard an instrument standard asks for; -1 ends the
// search.
int normForInstrumentStandard(int s)
{
    // None and Unknown both give -1, so FindMatching rejects a file with such a standard.
    const TNormCode norm = TKel710Codes::StandardToNormCode(s);
    return norm == NormCodeNone || norm == NormCodeUnknown ? -1 : norm;
}

} // namespace

void encodeBewertData(const TBewertDataStru& def, std::span<uint8_t, TBewertDataStru::Size> out)
{
    // The Id is written as stored, and the reserved tail is zeroed so that equal definitions give
    // identical images.
    const std::span<uint8_t> b(out);
    putI64(b, offId, def.Id);
    putShortName(b, offName, def.Name);
    b[offUserDefined] = def.UserDefined;
    b[offVibClass] = def.VibClass;
    b[offTiOption] = def.TiOption;
    putF64(b, offUserTi, def.UserTi);
    b[offNormCode] = def.NormCode;
    b[offWeightingX] = def.WeightingX;
    b[offWeightingY] = def.WeightingY;
    b[offWeightingZ] = def.WeightingZ;
    b[offHwFilter] = def.HwFilter;
    putShortName(b, offComment1, def.Comment1);
    putShortName(b, offComment2, def.Comment2);
    b[offCriterion] = def.Criterion;
    putF64(b, offKx, def.Kx);
    putF64(b, offKy, def.Ky);
    putF64(b, offKz, def.Kz);
    std::fill(b.begin() + offReserved, b.end(), uint8_t{0});
}

TBewertDataStru decodeBewertData(std::span<const uint8_t, TBewertDataStru::Size> bytes)
{
    const std::span<const uint8_t> b(bytes);
    // Reserved bytes are not read. The stored Id is taken over as is, and readUserFile replaces it
    // with a fresh MakeId.
    TBewertDataStru d;
    d.Id = getI64(b, offId);
    d.Name = getShortString(b, offName);
    d.UserDefined = b[offUserDefined];
    d.VibClass = b[offVibClass];
    d.TiOption = b[offTiOption];
    d.UserTi = getF64(b, offUserTi);
    d.NormCode = b[offNormCode];
    d.WeightingX = b[offWeightingX];
    d.WeightingY = b[offWeightingY];
    d.WeightingZ = b[offWeightingZ];
    d.HwFilter = b[offHwFilter];
    d.Comment1 = getShortString(b, offComment1);
    d.Comment2 = getShortString(b, offComment2);
    d.Criterion = b[offCriterion];
    d.Kx = getF64(b, offKx);
    d.Ky = getF64(b, offKy);
    d.Kz = getF64(b, offKz);
    return d;
}

int64_t MakeId(const TBewertDataStru& def)
{
    // Shifts run on the unsigned bit pattern; a byte is widened as a signed
    // 8-bit value, so a code of 128 or more fills the bits above its place.
    auto widened = [](uint8_t byte) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(byte))); };
    // Bit layout from the top: 1 bit user flag, 3 bits class, 7 bits each for norm and the three
    // weightings, 3 bits Ti option, 16 bits CRC, then 12 zero bits. That is 63 bits in all, so the
    // Id is not negative while every byte is below 128. A code wider than its slot, such as a
    // class of 8, overlaps the neighbouring field.
    uint64_t v = def.UserDefined != 0 ? 1 : 0;
    v = (v << 3) | widened(def.VibClass);
    v = (v << 7) | widened(def.NormCode);
    v = (v << 7) | widened(def.WeightingX);
    v = (v << 7) | widened(def.WeightingY);
    v = (v << 7) | widened(def.WeightingZ);
    v = (v << 3) | widened(def.TiOption);

    // Ti, the k factors and the criterion enter only through this CRC. Name, comments and HwFilter
    // do not enter the Id, so definitions that differ only there share an Id.
    std::array<uint8_t, 40> doubles{};
    const double values[5] = {def.UserTi, def.Kx, def.Ky, def.Kz, static_cast<double>(def.Criterion)};
    for (std::size_t i = 0; i < 5; ++i)
        putF64(doubles, 8 * i, values[i]);
    const uint16_t crc = CalcCRC16(doubles);

    v = (v << 16) | crc;
    return static_cast<int64_t>(v << 12);
}

TBewertDataList builtinWeightDefinitions(const TLangTable& texts)
{
    // After the name come class, norm, X, Y and Z weighting, Ti option, criterion and kx, ky, kz.
    // Definitions[0] becomes the initial current definition.
    const char* const crlf = "\r\n";
    const char* const comfort = " ISO 2631  Comfort: ";
    return {
        builtin(texts, {850, "    VDI 2057 "}, 0, 0, 30, 30, 31, 0, 0, 0, 0, 0, {852}, {}),
        builtin(texts, {850, "    ISO 2631-1 (Qv9)"}, 0, 2, 3, 3, 7, 0, 0, 0, 0, 0, {853}, {}),
        builtin(texts, {850, " ISO 2631  Health   "}, 0, 6, 3, 3, 7, 1, 0, 1.4, 1.4, 1.0, {861, crlf}, {855}),
        builtin(texts, {850, comfort, 861}, 0, 6, 3, 3, 7, 1, 1, 1, 1, 1, {861, crlf}, {856}),
        builtin(texts, {850, comfort, 862}, 0, 6, 7, 7, 7, 1, 1, 0.25, 0.25, 0.4, {862, crlf}, {856}),
        builtin(texts, {850, comfort, 863}, 0, 6, 2, 2, 2, 1, 1, 0.8, 0.8, 0.8, {863, crlf}, {856}),
        builtin(texts, {850, comfort, 864}, 0, 6, 3, 3, 7, 1, 1, 1, 1, 1, {864, crlf}, {856}),
        builtin(texts, {850, comfort, 865}, 0, 6, 7, 3, 3, 1, 1, 1, 1, 1, {865, crlf}, {856}),
        builtin(texts, {850, comfort, 866}, 0, 6, 6, 6, 6, 1, 1, 1, 1, 1, {866, crlf}, {856}),
        builtin(texts, {850, comfort, 867}, 0, 6, 8, 8, 8, 1, 1, 1, 1, 1, {871, "          ", 867, crlf}, {856}),
        builtin(texts, {850, comfort, 868}, 0, 6, 1, 1, 1, 1, 1, 1, 1, 1, {868, crlf}, {856}),
        builtin(texts, {850, " ISO 2631  ", 860, ": ", 869}, 0, 6, 5, 5, 5, 1, 1, 1, 1, 1, {869, crlf}, {857}),
        builtin(texts, {850, " ISO 6954  Comfort: ", 870}, 0, 5, 8, 8, 8, 1, 1, 1, 1, 1, {870, crlf}, {856}),
        builtin(texts, {850, " ISO 6954 (v) Comfort: ", 870}, 0, 7, 8, 8, 8, 1, 1, 1, 1, 1,
                {870, " (", 872, ")", crlf}, {856}),
        builtin(texts, {850, " BS 6472-1"}, 0, 8, 3, 3, 1, 1, 1, 1, 1, 1,
                {"British standard   BS 6472-1:2008", crlf}, {}),
        builtin(texts, {850, "  DIN 4150-2"}, 0, 100, 100, 100, 100, 0, 1, 1, 1, 1, {850, crlf}, {874}),
        builtin(texts, {851, "    ISO 5349-1 (Qv9)"}, 1, 51, 20, 20, 20, 1, 0, 0, 0, 0, {854}, {}),
        builtin(texts, {851, "  ISO 5349  Health"}, 1, 52, 20, 20, 20, 1, 0, 1, 1, 1, {851, crlf}, {855}),
        builtin(texts, {873, "  DIN 4150-3"}, 2, 101, 101, 101, 101, 0, 1, 1, 1, 1, {873, crlf}, {875}),
        builtin(texts, {873, "  ISO 4866"}, 2, 102, 101, 101, 101, 0, 1, 1, 1, 1, {873, crlf}, {875}),
        builtin(texts, {873, "  BS 7385-1"}, 2, 103, 101, 101, 101, 0, 1, 1, 1, 1, {873, crlf}, {875}),
        builtin(texts, {850, "  ÖNORM S 9012"}, 0, 9, 8, 8, 8, 1, 1, 1, 1, 1, {"ÖNORM  S 9012", crlf}, {}),
    };
}

std::vector<uint8_t> userFileImage(const TBewertDataList& list, int count)
{
    // Only user-defined entries among the first count are stored. With none, the image is just the
    // header, and its records CRC covers an empty span.
    const int valid = std::clamp(count, 0, static_cast<int>(list.size()));
    int first = -1, k = 0;
    for (int i = 0; i < valid; ++i) {
        if (list[static_cast<std::size_t>(i)].UserDefined != 0) {
            if (first < 0)
                first = i;
            ++k;
        }
    }
    std::vector<uint8_t> image(UserFileHeaderSize + static_cast<std::size_t>(k) * TBewertDataStru::Size, 0);
    putI32(image, fileVersion, UserFileVersion);
    putI32(image, fileCount, k);
    // Taken before any record is written, as it covers only bytes 0–57.
    putU16(image, fileHeaderCrc, CalcCRC16(std::span<const uint8_t>(image.data(), fileHeaderCrc)));
    // The user definitions always follow the built-ins, so they are stored
    // as one run from the first of them.
    for (int i = 0; i < k; ++i) {
        // Example: three user definitions after 22 other entries, with count 25, give first = 22,
        // k = 3 and an image of the header plus 3 × 892 bytes.
        const std::size_t at = UserFileHeaderSize + static_cast<std::size_t>(i) * TBewertDataStru::Size;
        encodeBewertData(list[static_cast<std::size_t>(first + i)],
                         std::span<uint8_t, TBewertDataStru::Size>(image.data() + at, TBewertDataStru::Size));
    }
    putU16(image, fileRecordsCrc, CalcCRC16(std::span<const uint8_t>(image).subspan(UserFileHeaderSize)));
    return image;
}

int readUserFile(std::span<const uint8_t> bytes, TBewertDataList& list, int& n)
{
    // Checks run in order: size, header CRC, version, count against the bytes present, records
    // CRC. Bytes after count records are ignored and not covered by the CRC. list and n change
    // only on success.
    if (bytes.size() < UserFileHeaderSize)
        return errGeneral;
    if (CalcCRC16(bytes.first(fileHeaderCrc)) != getU16(bytes, fileHeaderCrc))
        return errFileDamaged;
    const int32_t version = getI32(bytes, fileVersion);
    if (version != UserFileVersion && version != UserFileVersionOld)
        return errFileVersion;
    const int32_t count = getI32(bytes, fileCount);
    const std::size_t available = (bytes.size() - UserFileHeaderSize) / TBewertDataStru::Size;
    if (count < 0 || static_cast<std::size_t>(count) > available)
        return errGeneral;
    const auto records = bytes.subspan(UserFileHeaderSize, static_cast<std::size_t>(count) * TBewertDataStru::Size);
    if (CalcCRC16(records) != getU16(bytes, fileRecordsCrc))
        return errFileDamaged;

    TBewertDataList loaded;
    loaded.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TBewertDataStru d = decodeBewertData(
            records.subspan(static_cast<std::size_t>(i) * TBewertDataStru::Size).first<TBewertDataStru::Size>());
        if (version == UserFileVersionOld) {
            // Files of that version predate the criterion and the k factors.
            d.Criterion = 0;
            if (d.VibClass == kHandArm) {
                d.Kx = d.Ky = d.Kz = 1.0;
            } else {
                d.Kx = 1.4;
                d.Ky = 1.4;
                d.Kz = 1.0;
            }
        }
        // Recomputed so the Id reflects the defaults filled in for old files rather than the
        // stored value.
        d.Id = MakeId(d);
        loaded.push_back(std::move(d));
    }
    list = std::move(loaded);
    n = count;
    return errOk;
}

TConfWeightForm::TConfWeightForm(const TLangTable& texts, TMainServices* mainServices)
    : texts_(texts), mainServices_(mainServices)
{
    // Built-ins only; FormCreate rebuilds the list and adds the user definitions.
    Definitions = builtinWeightDefinitions(texts_);
    Count = BuiltinCount;
    CurrentIndex = 0;
    CurrentDefinition = Definitions[0];
}

void TConfWeightForm::FormCreate(const std::string& programFolder, const TTdIniFile& settings)
{
    UserFileName = programFolder + "User.uwd";
    Definitions = builtinWeightDefinitions(texts_);
    Count = BuiltinCount;
    DefaultWholeBody = WholeBodyIndex;
    DefaultHandArm = HandArmIndex;
    CurrentIndex = 0;
    CurrentDefinition = Definitions[0];

    TBewertDataList user;
    int n = 0;
    if (LoadUserFile(user, n, UserFileName) == errOk) {
        // On any load failure only the built-ins remain; LoadUserFile has already shown any
        // message.
        Definitions.insert(Definitions.end(), user.begin(), user.begin() + n);
        Count = BuiltinCount + n;
    }

    const int64_t handArmId = settings.GetWeightConfID(0);
    const int64_t wholeBodyId = settings.GetWeightConfID(1);
    // Ids from the settings replace the fixed default indexes when found. With duplicate Ids the
    // last matching entry wins; an Id not found keeps the fixed index.
    for (int i = 0; i < Count; ++i) {
        const int64_t id = Definitions[static_cast<std::size_t>(i)].Id;
        if (id == handArmId)
            DefaultHandArm = i;
        if (id == wholeBodyId)
            DefaultWholeBody = i;
    }
}

int TConfWeightForm::LoadUserFile(TBewertDataList& list, int& n, const std::string& fileName) const
{
    n = 0;
    std::error_code ec;
    // A missing file returns errFileMissing without a message, and an error while checking
    // existence counts as missing. Every other failure shows a message carrying the detailed code
    // and returns errGeneral.
    if (!std::filesystem::exists(std::filesystem::path(fileName), ec))
        return errFileMissing;
    bool tooLarge = false;
    const auto bytes = readFileBytes(fileName, UserFileMaxBytes, tooLarge);
    // An oversized file counts as damaged, a failed read as a general error.
    const int result = tooLarge ? errFileDamaged : bytes ? readUserFile(*bytes, list, n) : errGeneral;
    if (result == errOk)
        return errOk;
    TUtility(texts_, mainServices_).ShowErrorMsg(texts_.text(kTextLoadError), result, fileName);
    return errGeneral;
}

int TConfWeightForm::SaveUserFile(const TBewertDataList& list, int count, const std::string& fileName) const
{
    // The image is written atomically. On failure a message appears only when main services were
    // given.
    if (writeFileAtomically(std::filesystem::path(fileName), userFileImage(list, count)) == errOk)
        return errOk;
    if (mainServices_ != nullptr)
        mainServices_->MessageDialog(texts_.text(kTextSaveError), mkError, mbOK);
    return errGeneral;
}

int TConfWeightForm::IndexOfId(int64_t id) const
{
    // The first entry with that Id wins; -1 when none has it.
    for (int i = 0; i < Count; ++i)
        if (Definitions[static_cast<std::size_t>(i)].Id == id)
            return i;
    return -1;
}

bool TConfWeightForm::FindMatching(int64_t& id, const TMultiFileDataStru& block) const
{
    // Only the first file of the block is looked at. Raw files and kinds without a class never
    // match, and only the low seven bits of MeasKind count.
    if (block.FileCount <= 0)
        return false;
    const TMeasFileInfo& file = block.Files[0];
    if (file.RawInFile)
        return false;
    const int wanted = classOfMeasKind(file.MeasKind & 0x7F);
    if (wanted < 0)
        return false;
    const int criterion = file.CriteriaCode & 0xFF;
    const int standard = file.StandardCode & 0xFF;
    // A standard code of 0 or 255 means no standard. That is allowed only for long-time files, and
    // then the norm is not compared; otherwise the standard must map to a norm.
    const bool anyStandard = standard == 0 || standard == 255;
    if (anyStandard && !file.IsLongTimeFile)
        return false;
    const int norm = anyStandard ? -1 : normForInstrumentStandard(standard);
    if (!anyStandard && norm < 0)
        return false;
    const int channels = std::clamp(file.ChannelCount, 0, 6);

    for (int i = 0; i < Count; ++i) {
        const TBewertDataStru& d = Definitions[static_cast<std::size_t>(i)];
        if (d.VibClass != wanted || d.Criterion != criterion)
            continue;
        if (!anyStandard && d.NormCode != norm)
            continue;
        bool fits = true;
        // Each of up to six channels must carry the definition's weighting and k for its axis,
        // with k compared exactly. Directions 0 and 3 map to X, 1 and 4 to Y, 2 and 5 to Z, and
        // any direction above 5 rejects the definition. With no channels, every candidate fits.
        for (int j = 0; j < channels && fits; ++j) {
            const std::size_t ch = static_cast<std::size_t>(j);
            const int direction = file.ChanInfo[ch].Direction;
            if (direction > 5) {
                fits = false;
                break;
            }
            const int axis = direction % 3;
            const TWeightingCode weighting = axis == 0 ? d.WeightingX : axis == 1 ? d.WeightingY : d.WeightingZ;
            const double k = axis == 0 ? d.Kx : axis == 1 ? d.Ky : d.Kz;
            fits = file.WeightingCodes[ch] == weighting && file.ChannelReals[ch] == k;
        }
        // Definitions are tried in list order, so a built-in wins over a user definition with the
        // same settings; id is written only on a match.
        if (fits) {
            id = d.Id;
            return true;
        }
    }
    return false;
}

int TConfWeightForm::ApplyWeighting(TMultiFileDataStru& block, int index) const
{
    if (index < 0 || index >= Count)
        return errNormUnavailable;
    // The sum is marked invalid before the class check, so even a mismatched definition leaves it
    // invalid.
    block.SumValid = false;
    const TBewertDataStru& d = Definitions[static_cast<std::size_t>(index)];
    if (classOfMeasKind(block.Files[0].MeasKind) != d.VibClass)
        return errNormMismatch;
    block.NormCode = d.NormCode;
    block.WeightConfName = d.Name;
    block.WeightConfId = d.Id;
    block.AxisWeightings = {d.WeightingX, d.WeightingY, d.WeightingZ};
    block.MeterWeighted = d.HwFilter != 0;
    block.TiOption = d.TiOption;
    block.UserTi = d.UserTi;
    return errOk;
}

} // namespace kel
