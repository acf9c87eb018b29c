#pragma once
// A data block of one converted meter file for the benchmarks that read the
// cache: `channels` channels (direction codes 3, 4, ...) of `samples`
// samples at 1024 Hz, their converted signals (sines) written into the
// cache folder below dir, as the conversion would have left them.
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace kel::bench {

inline void MakeCachedSineBlock(TDataModul& dm, TRWBuf& rwBuf, const std::filesystem::path& dir, int channels,
                                int32_t samples)
{
    TMultiFileDataStru& s = dm.CurData;
    s.FileCount = 1;
    s.Folder = dir.string() + "/";
    s.NormCode = 2;
    s.TiOption = 1;
    TMeasFileInfo& f = s.Files[0];
    TDataModul::InitChanInfoList(f.ChanInfo);
    f.FileName = "M001.vmd";
    f.Valid = true;
    f.ChannelCount = channels;
    f.SampleInterval = 1.0 / 1024.0;
    f.SampleCount = samples;
    f.BufferLength = samples;
    for (int c = 0; c < channels; ++c)
        f.ChanInfo[c].Direction = static_cast<uint8_t>(3 + c);
    TDataModul::CalcFileTimes(s);
    s.CurrentFile = 0;
    rwBuf.SetSource(s);
    std::vector<double> v(static_cast<std::size_t>(samples));
    for (int c = 0; c < channels; ++c) {
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = 0.37 * std::sin(0.01 * double(i) + c);
        rwBuf.WriteBufFile(bkSignal, 3 + c, 0, nullptr, nullptr, nullptr, v, samples, 0);
    }
}

} // namespace kel::bench
