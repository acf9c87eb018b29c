/*
 * Builds the set of buffer files for one conversion, plus an optional WAV file. Create opens one
 * file per spec, in spec order, and the Append methods take an index into that order. Commit
 * finalises every file or removes the ones already finalised, and Close discards everything. Each
 * Create must be followed by Commit or Close.
 */
#include "tddata/NewBuf.h"

#include "sigcore/sigcore.h"
#include "support/ErrorCode.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kel {

int TNewBufFiles::Create(std::span<const TNewBufFileSpec> files, int32_t count, int32_t frames,
                         const std::string& wavName) {
    // Leftovers from an earlier, unfinished set are discarded first.
    Close();
    files_.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const TNewBufFileSpec& spec = files[i];
        int r = rwBuf_.CreateBufFile(spec.Kind, spec.Channel, files_[i], 0, nullptr, nullptr, count, spec.Weighted);
        if (r == errOk && spec.Kind == bkNoise && !wavName.empty())
            r = rwBuf_.CreateWavFile(frames, wavName, wav_);
        // On any failure, every file created so far is closed again, so no partial set remains
        // open.
        if (r != errOk) {
            Close();
            return r;
        }
    }
    return errOk;
}

int TNewBufFiles::Append(std::size_t index, std::span<const double> values) {
    // AppendValues takes an int32 count, so larger spans and unknown indexes are refused with
    // errGeneral.
    if (index >= files_.size() || values.size() > static_cast<std::size_t>(INT32_MAX)) return errGeneral;
    return rwBuf_.AppendValues(values, static_cast<int32_t>(values.size()), files_[index]);
}

int TNewBufFiles::AppendNoise(std::size_t index, std::span<double> counts) {
    if (index >= files_.size() || counts.size() > static_cast<std::size_t>(INT32_MAX)) return errGeneral;
    const auto n = static_cast<int32_t>(counts.size());
    if (n == 0) return errOk;
    // The WAV gets the values exactly as passed in, because the call below overwrites counts in
    // place.
    if (wav_.IsOpen()) {
        const int r = rwBuf_.WriteWavSamples(counts, n, wavBuffer_, wav_);
        if (r != errOk) return r;
    }
    LinEv1D_(counts.data(), n, NoiseScale, 0.0, counts.data());
    return rwBuf_.AppendValues(counts, n, files_[index]);
}

int TNewBufFiles::AppendZeros(int32_t n) {
    if (n <= 0) return errOk;
    // The zero buffer holds at most 65536 values, and larger runs are written in chunks. For
    // example, n = 150000 is written as 65536, 65536 and 18928 values to each file.
    const std::vector<double> zeros(static_cast<std::size_t>(std::min<int32_t>(n, 65536)), 0.0);
    for (std::size_t i = 0; i < files_.size(); ++i) {
        for (int32_t done = 0; done < n;) {
            const int32_t part = std::min<int32_t>(n - done, static_cast<int32_t>(zeros.size()));
            const int r = rwBuf_.AppendValues(zeros, part, files_[i]);
            if (r != errOk) return r;
            done += part;
        }
    }
    return errOk;
}

int TNewBufFiles::Commit() {
    // The WAV file is moved into the list, so it is committed and rolled back together with the
    // buffer files.
    if (wav_.IsOpen()) files_.push_back(std::move(wav_));
    std::vector<std::filesystem::path> committed;
    int result = errOk;
    for (TBufFile& f : files_) {
        // After the first failure, the remaining files are only closed, not committed.
        if (result != errOk) {
            f.Close();
            continue;
        }
        // The name is taken before Commit so that a committed file can still be removed if a later
        // one fails.
        const std::filesystem::path name = f.Name();
        result = f.Commit();
        if (result == errOk) committed.push_back(name);
    }
    if (result != errOk) {
        // All or nothing: a conversion is never found half made.
        for (const auto& name : committed) {
            std::error_code ec;
            std::filesystem::remove(name, ec);
        }
    }
    // The list is emptied on success and on failure, so a second Commit finds nothing to do.
    files_.clear();
    return result;
}

void TNewBufFiles::Close() {
    for (TBufFile& f : files_) f.Close();
    files_.clear();
    wav_.Close();
}

} // namespace kel
