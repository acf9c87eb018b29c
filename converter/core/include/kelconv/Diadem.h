#pragma once
// DIAdem export of a raw-signal file (.vmd): a text header (.dat) that
// describes an implicit time channel and one channel per stored signal, and a
// channel file (.i16) holding the file's 16-bit sample frames unchanged.
//
// Header file: Windows-1252 text, every line padded with blanks to 81
// characters (a longer line is written as it is) and ended by CR LF. Numbers
// use "." as decimal separator whatever the locale, in the general format
// with up to 15 significant digits. The channel blocks follow the file's
// channel list (TMeasFileInfo::ChanInfo 0..ChannelCount-1), then a "Noise"
// block when the frames carry a noise word; every block points into the one
// .i16 file by its position (key 221) and the channel count (key 222).
//
// Sample file: the bytes of the .vmd file from its first sample
// (TMeasFileInfo::DataStart) to its end: frames of one signed 16-bit
// little-endian word per channel, the noise word last.
//
// Both files are written to temporary files first and then replaced as a
// pair (commitFilePair: samples first, the header last), so a header under
// its final name always describes the sample file beside it. A failed export
// leaves an older pair of the same names exactly as it was and nothing
// temporary; a run killed in the middle leaves at worst a sample file
// without header, and hidden temporaries from which the next run's clean-up
// (removeDeadTemporaries) completes the new pair or puts the older one back.
//
// Results are kel::TErrorCode values; nothing throws.

#include "instrument/Records.h"
#include "kelconv/ExportIo.h"
#include "support/AtomicFile.h"

#include <string>
#include <vector>

namespace kel {

namespace diadem {
inline constexpr std::size_t LineWidth = 81;
// Factor of the noise channel: 100 % full scale over 32767 counts.
inline constexpr double NoiseFactor = 100.0 / 32767.0;
// Samples are copied in blocks of this many bytes.
inline constexpr std::size_t CopyBlock = 65536;
} // namespace diadem

class TDiadem {
public:
    // General format, 15 significant digits, "." as decimal separator.
    static std::string FloatToStrPoint(double value);

    // The header's lines in order (UTF-8, not padded). i16FileName is the
    // sample file's name without folder (key 211).
    static std::vector<std::string> HeaderLines(const TMeasFileInfo& info, const std::string& i16FileName);
    // The file bytes of those lines: Windows-1252, padded, CR LF.
    static std::string HeaderText(const std::vector<std::string>& lines);

    // Writes the header for info to datName; key 211 names datName's stem
    // with ".i16". errOk or errFileWrite (no file is left behind).
    static int WriteHeader(const std::string& datName, const TMeasFileInfo& info);

    // Appends the whole source to out. errOk; errFileRead when the source
    // fails; errFileWrite when out fails.
    static int CopySamples(TByteSource& source, TAtomicFileWriter& out);

    // Writes the pair for info: the header to datName, the samples read from
    // source to i16Name. errOk with outName = datName + "/" + ".i16";
    // errFileWrite (outName = the file that failed) or errFileRead (the
    // source failed; outName = i16Name). On failure both names hold what
    // they held before.
    static int WritePair(const TMeasFileInfo& info, TByteSource& source, const std::string& datName,
                         const std::string& i16Name, std::string& outName);

    // The export of one .vmd file: reads its header, writes the .dat and the
    // .i16 file under the names outputName gives for the kinds 2 and 3.
    // Result: errOk with outName = the .dat name + "/" + ".i16"; or the
    // header reader's code (-9, -6, -5, -4, -2; no output), errNoValidData
    // for a file without samples (no output), errFileStructure when
    // outputName gives no name (a start without calendar date; no
    // output), errFileRead
    // (the source cannot be opened at its samples; outName empty), or a
    // failure of WritePair. No failure changes an older pair.
    static int ExportDiademFile(const std::string& vmdName, const TOutputNamer& outputName, std::string& outName);
};

} // namespace kel
