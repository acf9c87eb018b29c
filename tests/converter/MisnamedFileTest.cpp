// Each reader of the meters' files, through the call that opens the file as
// both programs do, under its own extension: its own kind reads, every other
// kind's bytes and bytes of no kind are refused with one of the reader's own
// failure codes.
#include "MisnamedFiles.h"
#include "ConvTestFiles.h"

#include "instrument/Kel710Data.h"
#include "kelconv/VcdFile.h"
#include "support/ErrorCode.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <map>

namespace {

using namespace kel;
using test::MeterKind;

struct Reader {
    const char* name;
    MeterKind kind;
    std::function<int(const std::string&)> read;
};

// Takes the rules of the file's extension.
int readHeader(const std::string& p)
{
    TMeasFileInfo info;
    return TKel710Data::ReadHeader(p, info);
}

const Reader Readers[] = {
    {"ReadHeader", MeterKind::Raw, readHeader},
    {"ReadHeader", MeterKind::Level, readHeader},
    {"ReadLongTimeHeader", MeterKind::Level,
     [](const std::string& p) {
         TLongTimeDataHeader header;
         return TKel710Data::ReadLongTimeHeader(p, header);
     }},
    {"ReadVcdFile", MeterKind::Values,
     [](const std::string& p) {
         TVcdRecord vcd;
         return ReadVcdFile(p, vcd);
     }},
};

TEST(MisnamedFile, EveryReaderRefusesWhatIsNotItsKind)
{
    // The pairs that were taken as their extension's kind and gave numbers:
    // no version or CRC gate tells them apart, their sizes do.
    const std::map<std::pair<std::string, std::string>, int> pinned = {
        {{"raw-signal file 1010", "ReadVcdFile"}, errFileStructure},
        {{"raw-signal file 999", "ReadVcdFile"}, errFileStructure},
        {{"level file 1020", "ReadVcdFile"}, errFileStructure},
        {{"level file 1010", "ReadVcdFile"}, errFileStructure},
        {{"raw-signal file 1010", "ReadHeader.vlt"}, errFileStructure},
        {{"raw-signal file 1010", "ReadLongTimeHeader.vlt"}, errFileStructure},
        {{"raw-signal file 999", "ReadHeader.vlt"}, errFileStructure},
        {{"raw-signal file 999", "ReadLongTimeHeader.vlt"}, errFileStructure},
        {{"quiet raw-signal file 1010", "ReadHeader.vlt"}, errFileStructure},
        {{"quiet raw-signal file 1010", "ReadLongTimeHeader.vlt"}, errFileStructure},
    };
    test::TempFolder dir;
    int index = 0;
    for (const test::MeterContent& content : test::MeterContents()) {
        for (const Reader& reader : Readers) {
            const std::string ext = test::ExtensionOf(reader.kind);
            SCOPED_TRACE(content.name + " as " + ext + " by " + reader.name);
            const std::string path = (dir / ("f" + std::to_string(index++) + ext)).string();
            test::writeBytes(path, content.bytes);
            const int r = reader.read(path);
            if (content.kind == reader.kind) {
                EXPECT_GE(r, 0);
                continue;
            }
            EXPECT_THAT(r, testing::AnyOf(errFileRead, errFileStructure, errFileDamaged, errFileVersion));
            const auto it = pinned.find({content.name, std::string(reader.name) + (reader.kind == MeterKind::Values ? "" : ext)});
            if (it != pinned.end())
                EXPECT_EQ(r, it->second);
        }
    }
}

} // namespace
