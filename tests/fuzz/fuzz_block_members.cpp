// Feeds bytes as a data block file (.mfl) and two member files in a private
// folder to the block loader (TEditFileListForm::LoadDataBlock): the members
// the block names are found, checked against their entries and loaded.
//
// Input: a flags byte, then the block file, the 400-byte member "M0.HHD"
// and the meter member "M1.VMD", each as a 16-bit little-endian length and
// that many bytes. Flag 1: the first two entries name the two members;
// flag 2: the members' header CRCs are set, the entries' file ids taken from
// them and both CRCs of the block file set, so the loading behind the
// checks is reached.
#include "FuzzInput.h"

#include "instrument/Encoding.h"
#include "tddata/DataBlockFile.h"
#include "tddata/LoadData.h"
#include "tddata/OldFileHeader.h"
#include "tdeval/EditFileList.h"
#include "tdeval/WeightDefs.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const Members[] = {"M0.HHD", "M1.VMD"};

void putCrc(std::vector<uint8_t>& b, std::size_t at, std::span<const uint8_t> covered)
{
    const uint16_t crc = kel::CalcCRC16(covered);
    b[at] = static_cast<uint8_t>(crc);
    b[at + 1] = static_cast<uint8_t>(crc >> 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = fuzzing::privateFolder("fuzz-mfl-");
    if (folder.empty() || size < 1)
        return 0;
    const uint8_t flags = data[0];
    std::vector<std::vector<uint8_t>> parts = fuzzing::lengthPrefixedParts(data, size, 3);
    parts.resize(3);
    std::vector<uint8_t>& mfl = parts[0];
    std::vector<uint8_t>& old = parts[1];
    std::vector<uint8_t> meter = parts[2];

    // Header CRCs of the members: what the entries' file ids must match.
    uint16_t ids[2] = {0, 0};
    if ((flags & 2) && old.size() >= kel::oldfile::HeaderSize)
        putCrc(old, kel::oldfile::ofsCrc, std::span<const uint8_t>(old).first(kel::oldfile::ofsCrc));
    if (old.size() >= kel::oldfile::HeaderSize)
        ids[0] = static_cast<uint16_t>(old[kel::oldfile::ofsCrc] | (old[kel::oldfile::ofsCrc + 1] << 8));
    if (flags & 2) {
        meter.push_back(1); // an odd last byte: FuzzInput sets the CRC cell
        meter = fuzzing::fileBytes(meter.data(), meter.size());
        meter.pop_back();
    }
    if (meter.size() >= 2460)
        ids[1] = static_cast<uint16_t>(meter[2457] | (meter[2458] << 8));

    if (mfl.size() >= kel::BlockFileHeaderSize) {
        const std::size_t entrySize = mfl[0] == 100 ? kel::BlockEntrySizeRev100 : kel::BlockEntrySize;
        for (std::size_t i = 0; i < 2; ++i) {
            const std::size_t at = kel::BlockFileHeaderSize + i * entrySize;
            if (mfl.size() < at + 258)
                break;
            if (flags & 1) {
                const std::string name = Members[i];
                mfl[at] = static_cast<uint8_t>(name.size());
                std::copy(name.begin(), name.end(), mfl.begin() + static_cast<std::ptrdiff_t>(at + 1));
            }
            if (flags & 2) {
                mfl[at + 256] = static_cast<uint8_t>(ids[i]);
                mfl[at + 257] = static_cast<uint8_t>(ids[i] >> 8);
            }
        }
        if (flags & 2) {
            putCrc(mfl, 323, std::span<const uint8_t>(mfl).first(323));
            const std::size_t n = mfl[13];
            if (mfl.size() - kel::BlockFileHeaderSize >= n * entrySize)
                putCrc(mfl, 325, std::span<const uint8_t>(mfl).subspan(kel::BlockFileHeaderSize, n * entrySize));
        }
    }

    fuzzing::writeFile(folder + "B.MFL", mfl);
    fuzzing::writeFile(folder + Members[0], old);
    fuzzing::writeFile(folder + Members[1], meter);

    kel::TDataCoreLoadServices services(kel::langTable(), nullptr);
    static const kel::TConfWeightForm weights;
    const kel::TEditFileListForm form(services, weights);
    // One block for the whole run: allocating and zeroing a new one (280 KB)
    // per input took half the run's time, and copying a fresh one over it a
    // quarter. The loader clears it and reads every member into a fresh entry.
    static const auto block = std::make_unique<kel::TMultiFileDataStru>();
    form.LoadDataBlock(folder + "B.MFL", *block);
    return 0;
}
