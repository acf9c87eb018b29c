#pragma once
// KelScope export: turns a long-term level file (.vlt) and the
// characteristic-value file (.vcd) of the same measurement into a folder
// that the meters' review program reads:
//   "Kel740.xml"   the description (UTF-8, pretty-printed, written with
//                  pugixml): Measurement > Standard, Global, Profile, one
//                  InputChannel per channel > two Analysis elements;
//   global files   one per channel: the channel's overall values (from the
//                  .vcd file) as little-endian IEEE-754 doubles, named
//                  IdText-<channel no>-1-0-<count>-0-0.850;
//   profile files  one per channel and function: one double per period,
//                  named IdText-<channel no>-2-<function id>-1-0-0.850.
// Channel numbers are 0..5 for X1 Y1 Z1 X2 Y2 Z2. A function identifier is
// (code & 127) + 20 * weighting + 220, the weighting being the meter's code
// of the channel. Values the .vcd file does not have are written as -999.9.
// Period values are those of the interval table (IntervalTable.h); they are
// appended to the profile files every 128 periods, so memory does not grow
// with the recording.
//
// Every file is written through a temporary file beside it, and all of an
// export's files are complete on the disk before the first is renamed into
// place: a failed export replaces nothing. The identification text of the
// meter becomes part of file names (SafeNamePart); attribute values of the
// description hold only what XML 1.0 can ("?" in place of the rest).
//
// One folder holds one recording (the description states one start, end,
// period count and standard): the folder named by the start second, or,
// when that one holds another recording's export, "_2", "_3", ... A
// recording is its identification text and start; a folder whose
// "Kel740.xml" does not describe it - another meter's, or a file no export
// wrote - is another's. An export writes its own files by name into its
// folder and removes nothing: the user's entries and anything of another
// recording stay, whatever moment the export is stopped at.
//
// Results are kel::TErrorCode values; nothing throws.

#include "instrument/Records.h"
#include "kelconv/ExportIo.h"
#include "kelconv/IntervalTable.h"
#include "support/AtomicFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

namespace kelscope {
inline constexpr const char* XmlFileName = "Kel740.xml";
inline constexpr double NoValue = -999.9;
inline constexpr int ChunkPeriods = 128;
inline constexpr int MaxFunctions = 20;
inline constexpr int MaxDistinctIds = 200;
// Folders tried for one start second: the plain name and "_2" up to this.
inline constexpr int MaxFolders = 999;
} // namespace kelscope

// The files of one export, written beside their final names (temporary
// files of the atomic writer) and put in place together. Open and Add give
// errOk or errFileWrite. Publish first completes every file on the disk,
// then renames them in the order they were opened; a failure (outName: the
// file concerned) discards what is not yet in place, errFileWrite.
class TKelScopeFiles {
public:
    int Open(const std::string& target, TAtomicFileWriter*& writer);
    int Add(const std::string& target, std::span<const uint8_t> bytes);
    int Publish(std::string& outName);
    void Discard();

private:
    std::vector<std::unique_ptr<TAtomicFileWriter>> files_;
};

// Test hook: called before each file of an export is renamed into place
// with the number already in place, and once after the last. An empty
// function clears it. Tests only.
void setKelScopePublishHook(std::function<void(std::size_t published)> hook);

// One channel's functions.
struct TKelScopeFunctionList {
    int32_t Channel = 0;                 // channel number 0..5
    int32_t Count = 0;                   // 0..20
    uint8_t Weighting = 0;               // TInstrumentWeighting of the channel
    std::array<uint8_t, kelscope::MaxFunctions> Codes{};
    std::array<int32_t, kelscope::MaxFunctions> Ids{};
};

// The overall values of one channel as its .vcd second-set block holds them
// (fields the block does not supply are 0).
struct TKelScopeChannelTotals {
    double ValueA = 0.0;  // a_w, v_w, E_v
    double ValueB = 0.0;  // MTVV, a_ws
    double ValueC = 0.0;  // VDV, MSDV, t_e
    double KBFmax = 0.0;
    double KBFTm = 0.0;
    double OverloadShare = 0.0; // %
    bool Overloaded = false;
    double ValueD = 0.0;  // PPV (buildings)
};
// By channel number 0..5.
using TKelScopeTotals = std::array<TKelScopeChannelTotals, 6>;

// Reads the .vcd file of the measurement. Result errOk, or a negative code
// (errFileMissing when it does not exist).
using TTotalsReader = std::function<int(const std::string& vcdName, TKelScopeTotals& totals)>;

class TKelScopeModul {
public:
    static int32_t FunctionId(int code, int weighting);
    // "X1".."Z2" (blanks around ignored) -> 0..5; any other text 0.
    static int32_t ChannelNo(std::string_view name);
    // The five codes for the header's standard, kind and criterion; code i
    // takes group i of the period values.
    static std::array<uint8_t, 5> CodeSet(const TLongTimeDataHeader& header);
    // The overall value of a function code, or NoValue.
    static double GlobalValue(const TKelScopeChannelTotals& totals, int code);

    // The state of one export; set by ExportLongTimeFile, or directly by a
    // test before it calls the steps.
    TLongTimeDataHeader Header;
    TKelScopeTotals Totals{};
    std::array<TKelScopeFunctionList, 6> GlobalLists{};
    std::array<TKelScopeFunctionList, 6> ProfileLists{};
    // Set by ExportLongTimeFile when it refused the file because the end
    // has no calendar date (errFileStructure).
    bool NoCalendarEnd = false;

    // Fills both lists of every channel from Header.
    void PrepareFunctions();
    // The distinct identifiers of the global (profile false) or profile
    // lists of one channel (channel 0..5 of the header) or of all (-1),
    // comma-separated, in order of first appearance, at most 200.
    std::string FunctionListText(bool profile, int channel) const;
    // Value file name (without folder): global file of header channel j, or
    // the profile file of its i-th function.
    std::string GlobalFileName(int j) const;
    std::string ProfileFileName(int j, int i) const;

    // The description document, pretty-printed (UTF-8 with its declaration).
    std::string XmlText() const;

    // The end of the recording: start + TotalDuration.
    static TDateTime EndTime(const TLongTimeDataHeader& header);

    // The steps, writing into folder (with a trailing separator) through
    // files, which puts them in place. On failure outName names the file
    // concerned.
    int WriteXmlFile(const std::string& folder, std::string& outName, TKelScopeFiles& files) const;
    int WriteGlobalValues(const std::string& folder, std::string& outName, TKelScopeFiles& files) const;
    // Reads Header.PeriodCount periods from source (positioned at the first
    // period record). errFileRead when the records cannot be read.
    int WriteProfileValues(const std::string& folder, TByteSource& source, std::string& outName,
                           TKelScopeFiles& files) const;

    // The whole export of one .vlt file into its folder (outputName(4,
    // start), or the "_k" one of the recording, see above). Everything is
    // read first; a folder made for a failed export is taken away again.
    // Results: errOk (outName = the folder); the header reader's code
    // (outName = vltName); errFileMissing when the .vcd file is missing
    // (outName = its name) or the reader's code; errFileRead when the .vlt
    // file's records cannot be read (outName = vltName); errFileStructure
    // when the start or the end has no calendar date (outName = vltName,
    // nothing written); errNoCacheFolder (-16) when no folder can be made
    // (outName = the folder; also when a file of the user's stands under its
    // name, which stays as it is); errFileWrite (outName = the file that
    // failed).
    int ExportLongTimeFile(const std::string& vltName, const TOutputNamer& outputName, const TTotalsReader& readTotals,
                           std::string& outName);
};

// True for a name an export writes into its folder: "Kel740.xml" and the
// global and profile value files (of any identification text and channel).
bool IsKelScopeOutputName(std::string_view name);

// Little-endian IEEE-754 bytes of the values.
std::vector<uint8_t> DoublesToBytes(std::span<const double> values);

// Text from a file (the meter's identification text) as a part of file
// names in the export's folder: "/", "\" and control characters become "_",
// so "S/N 12" names "S_N 12-..." files and nothing leaves the folder (the
// part is always followed by "-", so "." or ".." never stands alone).
std::string SafeNamePart(std::string_view text);

} // namespace kel
