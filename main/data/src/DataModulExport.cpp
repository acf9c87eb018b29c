// Text exports of the current data block and the spectrum lines the
// spreadsheet export takes from it.
#include "tddata/DataModul.h"

#include "tddata/KBCycles.h"

#include "instrument/CodeTables.h"
#include "instrument/KennValRows.h"
#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddata/Progress.h"
#include "tddata/TraceData.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <new>

namespace kel {
namespace {

constexpr const char* CrLf = "\r\n";
// The number of samples read per channel and formatted in one go, before each write.
constexpr int32_t ExportBlock = 512;
// Blocks between two progress steps: a step keeps the window responsive but
// costs an event round, so it comes about every 16000 lines.
constexpr int64_t ProgressBlocks = 32;

std::string general6(double x, char sep)
{
    return FloatToStrF(x, TFloatFormat::ffGeneral, 6, 0, sep);
}

// Strips spaces only; a string of nothing but spaces gives an empty string.
std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The row of file 0 that carries a direction code (the captions and units
// describe file 0), or -1.
int32_t rowOfDirectionInFile0(const TMultiFileDataStru& s, uint8_t code)
{
    if (s.FileCount <= 0) return -1;
    const TMeasFileInfo& f = s.Files[0];
    // Searches at most ChanInfoCount - 1 rows, whatever ChannelCount holds.
    const int32_t n = std::clamp(f.ChannelCount, 0, ChanInfoCount - 1);
    for (int32_t r = 0; r < n; ++r)
        if (f.ChanInfo[static_cast<std::size_t>(r)].Direction == code) return r;
    // When file 0 has no row with the noise code, NoiseChanIndex itself stands in as the row.
    return code == NoiseChanIndex ? NoiseChanIndex : -1;
}

// The lines i0 .. i1 of a spectrum of `lines` lines spaced df that lie in
// [f0, f1]; line 0 (0 Hz) never. False when there is no spectrum.
bool spectrumLines(double df, int32_t lines, double f0, double f1, int32_t& i0, int32_t& i1)
{
    // A step that is zero, negative or NaN, or fewer than 2 lines, means there is no spectrum.
    if (!(df > 0.0) || lines < 2) return false;
    int64_t a = std::max<int64_t>(Trunc(f0 / df), 1);
    if (static_cast<double>(a) * df < f0) ++a;
    int64_t b = Trunc(f1 / df);
    if (static_cast<double>(b) * df > f1) --b;
    b = std::min<int64_t>(b, lines - 1);
    a = std::min<int64_t>(a, lines);  // an empty range stays empty (i1 < i0)
    i0 = static_cast<int32_t>(a);
    // i1 is never below i0 - 1, so the callers' count i1 - i0 + 1 is never negative.
    i1 = static_cast<int32_t>(std::max<int64_t>(b, a - 1));
    return true;
}

} // namespace

int TDataModul::ExportTimeSeries(TRWBuf& rwBuf, const TLoadAllData& loadAllData,
                                 const std::string& fileName, int32_t channelCount,
                                 std::span<const uint8_t> channels, double t0, double t1, uint8_t kind,
                                 bool weighted, bool masked, TProgress* progress, bool tellLoadFailure)
{
    auto message = [&](const std::string& text, uint8_t msgKind) {
        if (mainServices_) mainServices_->MessageDialog(text, msgKind, mbOK);
    };
    // Kinds from bkAmplit upward are refused with message 525.
    if (kind >= bkAmplit) {
        message(texts_.text(525), mkError);
        return errGeneral;
    }
    // At most six channels, and never more than the span holds.
    const int32_t nChan = std::clamp<int32_t>(channelCount, 0, std::min<int32_t>(6, int32_t(channels.size())));

    // A missing loader counts as a failed load.
    int r = loadAllData ? loadAllData(CurData) : errGeneral;
    if (r != errOk) {
        if (tellLoadFailure) {
            const TCacheStepBox box = CacheStepBox(r, CurrentFilePath(CurData), rwBuf, texts_);
            TUtility(texts_, mainServices_, DecimalSeparator).ShowErrorMsg(texts_.text(526), box.Code, box.Detail);
        }
        return r;
    }
    int32_t inFile0 = 0, inFile1 = 0, file0 = 0, file1 = 0;
    // No sample in [t0, t1] in any file gives an information message and errNoValidData, before
    // the output file is opened.
    if (CountSamplesInRange(inFile0, inFile1, t0, t1, file0, file1) == 0) {
        message(texts_.text(459), mkInformation);
        return errNoValidData;
    }

    std::array<TDoubleArray, 6> work;
    try {
        for (TDoubleArray& a : work) a.assign(ExportBlock, 0.0);
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    // The file is written through Open, Write and Commit; the early returns below never reach
    // Commit.
    TAtomicFileWriter out;
    // A write failure is told by the caller, with the file and the reason
    // (LastWriteError), once the progress window is gone.
    const auto writeFailed = [&] {
        LastWriteError = out.SystemError();
        return fileWriteCode(LastWriteError);
    };
    LastWriteError = 0;
    if (out.Open(fileName) != errOk) return writeFailed();

    // Header line: the time column, then one tab-separated "caption [unit];" per channel.
    std::string line = texts_.text(527) + " [s];";
    for (int32_t i = 0; i < nChan; ++i) {
        std::string caption, unit;
        // Captions and units are looked up in file 0 by each channel's direction code.
        const int32_t row = rowOfDirectionInFile0(CurData, channels[static_cast<std::size_t>(i)]);
        GetChannelCaption(row, CurData, caption);
        GetChannelUnit(row, CurData, unit);
        line += "\t" + trimmed(caption) + " [" + unit + "];";
    }
    line += CrLf;
    if (out.Write(utf8ToCp1252(line)) != errOk) return writeFailed();

    const int32_t firstFile = std::max(file0, 0);
    const int32_t lastFile = std::min(file1, TMultiFileDataStru::FileCapacity - 1);
    if (progress) progress->StartProgress(lastFile - firstFile + 1, 0);
    // One cache per exported channel; each is reopened for every file and closed after it.
    std::array<TBufFile, 6> caches;
    std::string text;
    for (int32_t f = firstFile; f <= lastFile; ++f) {
        TMeasFileInfo& file = CurData.Files[static_cast<std::size_t>(f)];
        if (!file.Valid) continue;
        // CurrentFile is moved to f before the calls below that read from CurData.
        CurData.CurrentFile = f;
        int32_t first = 0, last = 0;
        // Files with no sample in the range are skipped and add no lines.
        if (FileSampleRange(f, first, t0, t1, last) == 0) continue;
        file.SampleInterval = GetSampleInterval();
        if ((r = rwBuf.SetSource(CurData)) != errOk) return r;
        const uint16_t mask = masked && file.MaskOn ? file.MaskID : 0;
        for (int32_t i = 0; i < nChan; ++i) {
            r = rwBuf.OpenBufFile(kind, channels[static_cast<std::size_t>(i)], caches[static_cast<std::size_t>(i)],
                                  mask, nullptr, nullptr, file.BufferLength, weighted ? 1 : 0);
            if (r != errOk) return r;
        }
        // For example, first 0 and last 1023 give 1023 / 512 + 1 = 2 blocks.
        const int64_t blocks = (int64_t(last) - first) / ExportBlock + 1;
        if (progress) {
            progress->NextFile(file.FileName);
            // The step count is ceil(blocks / 32) - 1: 2 blocks give 0, and 100 blocks give 3.
            progress->SetCalcMax(static_cast<int>((blocks + ProgressBlocks - 1) / ProgressBlocks) - 1, 0);
        }
        for (int64_t block = 0; first <= last; ++block) {
            // A step comes every 32 blocks after the first. A cancel returns errUserAbort without
            // committing the file.
            if (progress && block % ProgressBlocks == 0 && block > 0 && progress->StepCalc()) return errUserAbort;
            const int32_t b = std::min(last - first + 1, ExportBlock);
            for (int32_t i = 0; i < nChan; ++i) {
                int32_t count = b;
                // Cache positions count from the file's PreSamples, so in-file sample `first` is
                // read at PreSamples + first.
                const int got = rwBuf.ReadBlock(work[static_cast<std::size_t>(i)], file.PreSamples + first,
                                                caches[static_cast<std::size_t>(i)], count);
                // A short read from any channel ends the export with errFileRead.
                if (got < b) return errFileRead;
            }
            // The lines go straight into a buffer with room for the longest
            // possible line each.
            text.resize(static_cast<std::size_t>(b) * static_cast<std::size_t>(nChan + 1) *
                        (FloatToStrFMaxLength + 1) + static_cast<std::size_t>(b) * 2);
            // Each line is time, tab, then each value followed by a tab (the last one too), then
            // CR LF.
            char* p = text.data();
            for (int32_t k = 0; k < b; ++k) {
                // For example, first 512, k 3, interval 0.001 and StartSec 10 give 10.515.
                const double t = static_cast<double>(first + k) * file.SampleInterval + file.StartSec;
                p = FloatToStrFInto(p, t, TFloatFormat::ffFixed, 12, 5, DecimalSeparator);
                *p++ = '\t';
                for (int32_t i = 0; i < nChan; ++i) {
                    p = FloatToStrFInto(p, work[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)],
                                        TFloatFormat::ffGeneral, 6, 0, DecimalSeparator);
                    *p++ = '\t';
                }
                *p++ = '\r';
                *p++ = '\n';
            }
            // Only the filled part of the buffer is written, not its reserved room.
            if (out.Write(std::string_view(text.data(), static_cast<std::size_t>(p - text.data()))) != errOk)
                return writeFailed();
            first += b;
        }
        for (TBufFile& c : caches) c.Close();
    }
    // The progress window is hidden only on this success path; the error returns leave it to the
    // caller.
    if (out.Commit() != errOk) return writeFailed();
    if (progress) progress->HideProgress();
    return errOk;
}

int TDataModul::ExportKBValues(TRWBuf& rwBuf, const std::string& fileName)
{
    // There is no export without valid summary data (message 529).
    if (!CurData.SumValid) {
        if (mainServices_) mainServices_->MessageDialog(texts_.text(529), mkError, mbOK);
        return errGeneral;
    }
    TAtomicFileWriter out;
    LastWriteError = 0;
    const auto writeFailed = [&](int code) {
        LastWriteError = out.SystemError();
        return code;
    };
    // Cleared first, so that after a failure they name only this run's channel and file.
    KBMissingChannel.clear();
    KBMissingFile.clear();
    if (out.Open(fileName) != errOk) return writeFailed(errFileWrite);
    CurData.CurrentFile = 0;
    // The header columns are taken with file 0 as the current file, and clamped like the lookups.
    int32_t n = std::clamp(GetChannelCount(), 0, ChanInfoCount - 1);
    const char sep = DecimalSeparator;

    std::string text = CurData.SetName + CrLf;
    text += FormatDateTime("dd.mm.yyyy  hh:nn:ss", CurData.Files[0].StartTime, DateTimeSeparators) + CrLf;
    // N is the KB count of summary channel 0.
    text += "N = " + std::to_string(CurData.SumChanInfo[0].KBCount) + CrLf;
    text += CrLf;
    const std::vector<TKennValRow> kbRows = KennValKBRows();
    std::string chan = "Chan", unit = "Unit";
    std::vector<std::string> lines;
    for (const TKennValRow& row : kbRows)
        lines.push_back(row.Tag);
    // The first row's Unit without its first and last character; the same unit stands under every
    // channel.
    const std::string unitName = std::string(kbRows[0].Unit).substr(1, std::strlen(kbRows[0].Unit) - 2);
    for (int32_t r = 0; r < n; ++r) {
        std::string caption;
        GetChannelCaption(r, CurData, caption);
        const TChanInfoStru& sum = CurData.SumChanInfo[static_cast<std::size_t>(r)];
        chan += "\t" + caption;
        unit += "\t" + unitName;
        for (std::size_t k = 0; k < kbRows.size(); ++k)
            lines[k] += "\t" + general6(ChannelQuantityValue(kbRows[k].Quantity, sum), sep);
    }
    text += chan + CrLf + unit + CrLf;
    for (const std::string& line : lines)
        text += line + CrLf;
    text += CrLf;
    // Only this header block is converted to Cp1252; the cycle lines below are written as they are
    // built.
    if (out.Write(utf8ToCp1252(text)) != errOk) return writeFailed(errGeneral);

    int32_t validNo = 0;
    const int32_t files = std::min(CurData.FileCount, TMultiFileDataStru::FileCapacity);
    for (int32_t f = 0; f < files; ++f) {
        const TMeasFileInfo& file = CurData.Files[static_cast<std::size_t>(f)];
        if (!file.Valid) continue;
        // validNo counts valid files only, so skipped files leave no gap in the tags.
        ++validNo;
        CurData.CurrentFile = f;
        int r = rwBuf.SetSource(CurData);
        if (r != errOk) return r;
        // Every channel of this file is read, so a file with more channels
        // than the one before never shows that file's values for them.
        n = std::clamp(file.ChannelCount, 0, ChanInfoCount - 1);
        // Zero-initialised for each file, so no cycles carry over from the file before.
        std::array<TKBCycles, ChanInfoCount - 1> kb{};
        for (int32_t c = 0; c < n; ++c) {
            r = ReadKBCycles(rwBuf, file, file.ChanInfo[static_cast<std::size_t>(c)], kb[static_cast<std::size_t>(c)]);
            if (r != errOk) {
                // Records the channel caption and file path for the caller's message before
                // returning the read error.
                GetChannelCaption(c, CurData, KBMissingChannel);
                KBMissingChannel = trimmed(KBMissingChannel);
                KBMissingFile = CurData.Folder + file.FileName;
                return r;
            }
            ToKBRecord(kb[static_cast<std::size_t>(c)], KBData[static_cast<std::size_t>(c)]);
        }
        text.clear();
        // Each channel shows its own cycles; a channel with fewer than the
        // others leaves its later cells empty.
        int32_t cycles = 0;
        for (int32_t c = 0; c < n; ++c)
            cycles = std::max(cycles, kb[static_cast<std::size_t>(c)].Count);
        for (int32_t j = 1; j <= cycles; ++j) {
            // With MinutesEntered, the third valid file's second cycle is tagged "KBft_3_2";
            // otherwise it is tagged "KBft_2".
            text += CurData.MinutesEntered ? "KBft_" + std::to_string(validNo) + "_" + std::to_string(j)
                                           : "KBft_" + std::to_string(j);
            for (int32_t c = 0; c < n; ++c) {
                text += '\t';
                const TKBCycles& values = kb[static_cast<std::size_t>(c)];
                // Channels with UnitKind 4 get two spaces in place of every value.
                if (file.ChanInfo[static_cast<std::size_t>(c)].UnitKind == 4)
                    text += "  ";
                else if (j <= values.Count)
                    text += general6(values.Values[static_cast<std::size_t>(j - 1)], sep);
            }
            text += CrLf;
        }
        if (out.Write(text) != errOk) return writeFailed(errGeneral);
    }
    return out.Commit() == errOk ? errOk : writeFailed(errGeneral);
}

int TDataModul::ExportKennValues(const std::string& fileName)
{
    if (!CurData.SumValid) {
        if (mainServices_) mainServices_->MessageDialog(texts_.text(529), mkError, mbOK);
        return errGeneral;
    }
    const TMeasKind startKind = GetMeasKind();
    // Computed from the file that is current on entry, before CurrentFile is set to 0 below.
    const bool handArm = HasCurrentFile() && (startKind == mkHandArm || startKind == mkHandArmHiDyn);
    TAtomicFileWriter out;
    LastWriteError = 0;
    const auto writeFailed = [&](int code) {
        LastWriteError = out.SystemError();
        return code;
    };
    if (out.Open(fileName) != errOk) return writeFailed(errFileWrite);
    CurData.CurrentFile = 0;
    const int32_t n = std::clamp(GetChannelCount(), 0, ChanInfoCount - 1);
    const TMeasKind kind = GetMeasKind();
    const char sep = DecimalSeparator;

    std::string text = CurData.SetName + CrLf;
    // A shorter date format than in the KB export, with a dot between minutes and seconds.
    text += FormatDateTime("dd.mm.yy hh:nn.ss", CurData.Files[0].StartTime, DateTimeSeparators) + CrLf;
    // Total duration with no decimals, leading spaces trimmed.
    text += trimmed(FloatToStrF(CurData.TotalDuration, TFloatFormat::ffFixed, 18, 0, sep) + " s") + CrLf;
    text += CurData.WeightConfName + CrLf;
    std::string x, y, z;
    GetWeightingName(CurData.AxisWeightings[0], x);
    GetWeightingName(CurData.AxisWeightings[1], y);
    GetWeightingName(CurData.AxisWeightings[2], z);
    text += x + " " + y + " " + z + CrLf;
    text += std::string(" ") + CrLf;

    // The columns and their names come from the one table of which quantity
    // stands under which name; the order is the file's own.
    const std::vector<TKennValRow> columns =
        KennValExportColumns(CurData.NormCode, kind, IsLevelData(), KennValHasVelocityChannel(CurData.Files[0]));
    text += "Chan";
    for (const TKennValRow& column : columns)
        text += std::string("\t") + column.Tag;
    text += CrLf;

    for (int32_t r = 0; r < n; ++r) {
        const TChanInfoStru& c = CurData.SumChanInfo[static_cast<std::size_t>(r)];
        std::string caption;
        GetChannelCaption(r, CurData, caption);
        text += caption;
        for (const TKennValRow& column : columns) {
            // A value the window's table does not show is not written
            // either (its field stays empty): one rule for every output.
            text += "\t";
            if (KennValValueEmpty(column.EmptyFor, c, kind))
                continue;
            const double v = ChannelQuantityValue(column.Quantity, c);
            // Event durations get one fixed decimal; every other quantity gets 6 significant
            // digits.
            text += column.Quantity == TKennQuantity::EvDuration ? FloatToStrF(v, TFloatFormat::ffFixed, 7, 1, sep)
                                                                 : general6(v, sep);
        }
        text += CrLf;
    }
    text += std::string(" ") + CrLf;
    const TA8Data& a8 = CurData.A8;
    // The a_vect line appears only for hand-arm data.
    if (handArm) text += "a_vect\t" + general6(a8.VectorSums[0], sep) + CrLf;
    text += std::string(" ") + CrLf;

    // The A8 block appears only when an exposure was entered and at least one sensor is present.
    if (a8.ExposureEntered && (a8.SensorPresent[0] || a8.SensorPresent[1])) {
        text += "A8_Norm\t" + a8.NormName + CrLf;
        // Exposure time in minutes, rounded.
        text += "t_e\t" + std::to_string(Round(CurData.ExposureTime / 60.0)) + CrLf;
        text += a8.VdvMode ? "Set\tVDV_te\t \tOrient_max\tt_expos\tt_action"
                           : "Set\ta_we\tA8\tOrient_max\tt_expos\tt_action";
        text += CrLf;
        for (std::size_t s = 0; s < 2; ++s) {
            if (!a8.SensorPresent[s]) continue;
            const int32_t axis = a8.DominantAxis[s];
            text += s == 0 ? "XYZ-1" : "XYZ-2";
            text += a8.VdvMode ? "\t" + general6(a8.VdvExpValues[s], sep) + "\t "
                               : "\t" + general6(a8.EvalValues[s], sep) + "\t" + general6(a8.A8Values[s], sep);
            // A dominant axis outside 0..2 is written as "?".
            text += "\t" + std::string(axis >= 0 && axis <= 2 ? AxisNames[static_cast<std::size_t>(axis)] : "?");
            // Integer division gives whole minutes, truncated: 150 s gives 2.
            text += "\t" + std::to_string(a8.TimeToLimit[s] / 60) + "\t" + std::to_string(a8.TimeToAction[s] / 60);
            text += CrLf;
        }
    }
    if (out.Write(utf8ToCp1252(text)) != errOk) return writeFailed(errGeneral);
    return out.Commit() == errOk ? errOk : writeFailed(errGeneral);
}

void TDataModul::GetSpectrumRange(double& f0, double& f1) const
{
    // From the first line above 0 Hz to the last line: 401 lines of 0.25 Hz give 0.25..100 Hz.
    f0 = CurData.CurveStep;
    f1 = static_cast<double>(CurData.CurveLength - 1) * CurData.CurveStep;
}

int TDataModul::GetSpectrumFreqs(bool thirdOctave, int32_t& count, double f0, double f1, TDoubleArray& freqs) const
{
    count = 0;
    const double df = CurData.CurveStep;
    int32_t i0 = 0, i1 = 0;
    // i0..i1 are the spectrum lines inside [f0, f1]; an empty range gives count 0 below.
    if (!spectrumLines(df, CurData.CurveLength, f0, f1, i0, i1)) return errGeneral;
    const int32_t room = static_cast<int32_t>(std::min<std::size_t>(freqs.size(), INT32_MAX));
    if (!thirdOctave) {
        i1 = std::min<int64_t>(i1, int64_t(i0) + room - 1);
        for (int32_t k = i0; k <= i1; ++k) freqs[static_cast<std::size_t>(k - i0)] = k * df;
        count = std::max(i1 - i0 + 1, 0);
        return errOk;
    }
    const double lower = static_cast<double>(i0) * df;
    const double upper = static_cast<double>(i1) * df;
    int32_t band = 0;
    TThirdOctaveBand edges;
    // Starts from the band holding the lowest line; a negative code is passed on.
    const int r = FindThirdOctaveBand(lower, df, band, edges);
    if (r < 0) return r;
    // Adds each band's centre until the top line is no longer above the band's upper edge, the
    // last band is reached, or freqs is full.
    while (count < room) {
        freqs[static_cast<std::size_t>(count++)] = edges.Centre;
        if (!(upper > edges.Upper) || band >= LastThirdOctaveBand) break;
        edges = ThirdOctaveBand(++band);
    }
    return errOk;
}

int TDataModul::GetSpectrumValues(TRWBuf& rwBuf, uint8_t channel, int kind, double f0, double f1, bool weighted,
                                  bool /*unused*/, bool thirdOctave, int32_t& count, TDoubleArray& values)
{
    count = 0;
    uint8_t bufKind = 0;
    // Kind 2 reads the mean amplitude and kind 3 the mean PDS; any other kind gives errGeneral.
    if (kind == 2)
        bufKind = bkMeanAmplit;
    else if (kind == 3)
        bufKind = bkMeanPDS;
    else
        return errGeneral;
    TTraceData trace;
    try {
        if (thirdOctave) {
            // The trace arrays are needed only for a third-octave result.
            trace.X.assign(65536, 0.0);
            trace.Y.assign(65536, 0.0);
        }
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    // Spectra are read from the cache of file 0.
    CurData.CurrentFile = 0;
    int r = rwBuf.SetSource(CurData);
    if (r != errOk) return r;
    r = rwBuf.ReadBufFile(bufKind, channel, 0, nullptr, nullptr, nullptr, WorkBuffer, CurData.CurveLength,
                          weighted ? 1 : 0);
    if (r != errOk) return r;
    int32_t i0 = 0, i1 = 0;
    if (!spectrumLines(CurData.CurveStep, CurData.CurveLength, f0, f1, i0, i1)) return errGeneral;
    // Also bounded by WorkBuffer's size, in case the buffer holds fewer values than CurveLength.
    i1 = std::min<int32_t>(i1, static_cast<int32_t>(WorkBuffer.size()) - 1);
    const int64_t room = static_cast<int64_t>(values.size());
    // A PDS is never condensed into third octaves; its lines are copied one to one, cut to the
    // room in values.
    if (!thirdOctave || bufKind == bkMeanPDS) {
        i1 = static_cast<int32_t>(std::min<int64_t>(i1, i0 + room - 1));
        for (int32_t k = i0; k <= i1; ++k)
            values[static_cast<std::size_t>(k - i0)] = WorkBuffer[static_cast<std::size_t>(k)];
        count = std::max(i1 - i0 + 1, 0);
        return errOk;
    }
    r = ThirdOctaveSpectrum(WorkBuffer, i0, i1, CurData.CurveStep, trace);
    if (r < 0) return r;
    // The third-octave values are copied, cut to the room in values.
    count = static_cast<int32_t>(std::min<int64_t>(trace.Count, room));
    for (int32_t k = 0; k < count; ++k) values[static_cast<std::size_t>(k)] = trace.Y[static_cast<std::size_t>(k)];
    return errOk;
}

} // namespace kel
