/*
 * Decodes one fixed-size .vcd record from raw bytes into a TVcdRecord. ReadVcdFile reads at most
 * one byte past the expected size and hands the bytes to ReadVcdBytes. ReadVcdBytes checks the
 * version range, the exact length and, from CrcFromVersion on, the CRC, all before decoding. It
 * reads the header fields, then six channels, each with a first-set and a second-set value block
 * read by readBlock; only second-set blocks carry the KB-F fields. The record is built in a local
 * and copied to the caller only on success, so a failed read changes at most vcd.Version.
 */
#include "kelconv/VcdFile.h"

#include "FileHead.h"

#include "instrument/CodeTables.h"
#include "support/ErrorCode.h"

#include <vector>

namespace kel {

namespace {

using namespace vcdfile;

uint8_t lowByte(std::span<const uint8_t> b, std::size_t ofs) { return static_cast<uint8_t>(UInt24At(b, ofs) & 0xFF); }

// A block whose presence cell is zero comes back with default values only. In a present block,
// flag bits 0x01, 0x02, 0x04 and 0x20 decide which of values A, B, C and D are read, while the
// overload share and flag cell are always read.
TVcdValueBlock readBlock(std::span<const uint8_t> b, std::size_t at, bool secondSet)
{
    TVcdValueBlock v;
    v.Present = UInt24At(b, at + bPresent) != 0;
    if (!v.Present)
        return v;
    const uint8_t flags = lowByte(b, at + bFlags);
    v.HasA = (flags & 0x01) != 0;
    v.HasB = (flags & 0x02) != 0;
    v.HasC = (flags & 0x04) != 0;
    v.HasD = (flags & 0x20) != 0;
    if (v.HasA)
        v.ValueA = Real6At(b, at + bValueA);
    if (v.HasB)
        v.ValueB = Real6At(b, at + bValueB);
    if (v.HasC)
        v.ValueC = Real6At(b, at + bValueC);
    if (v.HasD)
        v.ValueD = Real6At(b, at + bValueD);
    v.OverloadShare = Real6At(b, at + bOverload);
    v.BlockFlag = UInt24At(b, at + bFlag141) != 0;
    // Overloaded is not stored in the file: any share above zero counts, so a share of 0.0 gives
    // false.
    v.Overloaded = v.OverloadShare > 0.0;
    if (secondSet) {
        v.KBFmax = Real6At(b, at + bKBFmax);
        v.KBFTm = Real6At(b, at + bKBFTm);
        v.KBFmaxTime = Int48At(b, at + bKBFmaxTime);
    }
    return v;
}

} // namespace

int ReadVcdBytes(std::span<const uint8_t> b, TVcdRecord& vcd)
{
    if (b.size() < CellSize)
        return errFileRead;
    // Version is stored before the range check, so a caller gets the file's version even when
    // errFileVersion is returned.
    const int32_t version = Int24At(b, ofsVersion);
    vcd.Version = version;
    if (version < MinVersion || version > MaxVersion)
        return errFileVersion;
    if (b.size() < FileSize)
        return errFileRead;
    // Nothing follows the CRC cell. A raw-signal or level file renamed .vcd
    // has a version this reader takes and, before 1100, no CRC it checks;
    // its length is what gives it away.
    if (b.size() > FileSize)
        return errFileStructure;
    if (version >= CrcFromVersion && CalcCRC16(b.first(ofsCrc)) != UInt24At(b, ofsCrc))
        return errFileDamaged;

    TVcdRecord r;
    r.Version = version;
    r.Duration = static_cast<double>(Int48At(b, ofsDuration)) / 1000.0;
    r.StartTime = TimeAt(b, ofsStartTime);
    const uint32_t header = UInt24At(b, ofsHeaderValue);
    // Older files only say whether the header value is set, so any nonzero cell becomes 2.
    if (version < HeaderValueFromVersion)
        r.HeaderValue = header != 0 ? 2 : 0;
    else
        r.HeaderValue = static_cast<uint8_t>(header & 0xFF);
    r.NoiseChannel = UInt24At(b, ofsNoiseFlag) != 0;
    r.MeasKind = lowByte(b, ofsMeasKind);
    r.Settings.CriteriaCode = lowByte(b, ofsCriteria);
    r.Settings.StandardCode = lowByte(b, ofsStandard);
    // Standard code 100 is read as standard 8 with the whole-body kind. Everything later,
    // including the column choice of the summary, sees only code 8.
    if (r.Settings.StandardCode == 100) {
        r.Settings.StandardCode = 8;
        r.MeasKind = mkWholeBody;
    }
    for (std::size_t k = 0; k < 6; ++k) {
        r.Settings.WeightingCodes[k] = lowByte(b, ofsWeightings + CellSize * k);
        r.Settings.ChannelReals[k] = Real6At(b, ofsKFactors + Real6Size * k);
        // The second-set block of channel k lies SecondSetFirstBlock blocks after its first-set
        // block. Its unit-kind cell is read only from UnitKindFromVersion on; older files give
        // kind 2.
        const std::size_t second = ofsBlocks + BlockSize * (k + SecondSetFirstBlock);
        r.UnitKinds[k] = version >= UnitKindFromVersion ? lowByte(b, second + bUnitKind) : 2;
        r.FirstSet[k] = readBlock(b, ofsBlocks + BlockSize * k, false);
        r.SecondSet[k] = readBlock(b, second, true);
    }
    vcd = r;
    return errOk;
}

int ReadVcdFile(const std::filesystem::path& file, TVcdRecord& vcd)
{
    std::vector<uint8_t> bytes;
    // One byte more than the file may hold, to see whether it holds more.
    const int r = ReadFileHead(file, vcdfile::FileSize + 1, bytes);
    return r != errOk ? r : ReadVcdBytes(bytes, vcd);
}

} // namespace kel
