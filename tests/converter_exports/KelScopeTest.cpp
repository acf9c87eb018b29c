// KelScope folders: function codes and identifiers, value file names and
// bytes, chunked profile files, and the parsed XML description.
#include "kelconv/KelScope.h"
#include "kelconv/KennValBatch.h"
#include "kelconv/KennValCore.h"
#include "kelsynth/VcdSynth.h"

#include "ExportFixtures.h"
#include "support/ErrorCode.h"

#include "support/AtomicFile.h"
#include "../support/StrictXml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <bit>
#include <cstring>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using exports::namerFor;
using exports::writeMeterFile;
using kel::TKelScopeModul;
using kel::test::readWholeFile;
namespace fs = std::filesystem;

// Whole-body, channels X1 Y1 Z1 weighted Wd Wd Wk (meter codes 3, 3, 7).
const std::vector<std::string> kLevel = {
    "kind=1", "standard=2", "criteria=0", "channels=X1,Y1,Z1", "weightings=3,3,7",
    "scales=1,1,0.5", "offsets=0,0,0", "signals=ramp:1,const:4,const:2",
    "period=1", "samples=300", "overload=25", "start=2024-03-07T06:00:00", "id=Stapler",
    "software=r3.12"};

std::vector<double> doublesOf(const std::string& bytes)
{
    std::vector<double> values;
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        uint64_t bits = 0;
        for (int b = 7; b >= 0; --b)
            bits = (bits << 8) | static_cast<uint8_t>(bytes[i + static_cast<std::size_t>(b)]);
        values.push_back(std::bit_cast<double>(bits));
    }
    return values;
}

// The .vcd reader's part, faked: totals by channel number.
kel::TTotalsReader totalsReader(const kel::TKelScopeTotals& totals, int result = kel::errOk)
{
    return [totals, result](const std::string&, kel::TKelScopeTotals& out) {
        out = totals;
        return result;
    };
}

kel::TKelScopeTotals sampleTotals()
{
    kel::TKelScopeTotals t{};
    t[0] = {0.41, 1.2, 7.5, 0.0, 0.0, 0.0, false};
    t[1] = {0.32, 0.9, 6.25, 0.0, 0.0, 0.0, false};
    t[2] = {0.55, 1.7, 9.0, 0.0, 0.0, 2.5, true};
    return t;
}

TEST(KelScope, FunctionIdentifiersAndCodeSets)
{
    // Id = (code & 127) + 20 * weighting + 220: a_w under Wd (3) is 281.
    EXPECT_EQ(TKelScopeModul::FunctionId(1, 3), 281);
    EXPECT_EQ(TKelScopeModul::FunctionId(0, 7), 360);
    EXPECT_EQ(TKelScopeModul::FunctionId(128 + 4, 0), 224);

    struct Case {
        const char* name;
        int standard, kind, criterion;
        std::array<uint8_t, 5> profile;
        std::vector<int> global;
    };
    const Case cases[] = {
        {"standard 9", 9, 1, 0, {16, 17, 18, 19, 4}, {17, 18, 19, 4}},
        {"standard 8", 8, 1, 0, {10, 11, 12, 13, 4}, {12, 13, 4}},
        {"buildings", 101, 5, 0, {0, 14, 15, 3, 4}, {14, 15, 3, 4}},
        {"criterion 2", 2, 1, 2, {0, 1, 2, 5, 4}, {1, 2, 5, 4}},
        {"whole-body", 2, 1, 0, {0, 1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKelScopeModul m;
        m.Header.StandardCode = static_cast<uint8_t>(c.standard);
        m.Header.MeasKind = static_cast<uint8_t>(c.kind);
        m.Header.CriteriaCode = static_cast<uint8_t>(c.criterion);
        m.Header.ChannelCount = 1;
        m.Header.ChannelNames[0] = "Y2";
        m.Header.WeightingCodes[0] = 1;
        m.PrepareFunctions();
        EXPECT_EQ(m.ProfileLists[0].Channel, 4);
        ASSERT_EQ(m.ProfileLists[0].Count, 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(m.ProfileLists[0].Codes[static_cast<std::size_t>(i)], c.profile[static_cast<std::size_t>(i)]);
            EXPECT_EQ(m.ProfileLists[0].Ids[static_cast<std::size_t>(i)], c.profile[static_cast<std::size_t>(i)] + 240);
        }
        ASSERT_EQ(m.GlobalLists[0].Count, static_cast<int>(c.global.size()));
        for (std::size_t i = 0; i < c.global.size(); ++i)
            EXPECT_EQ(m.GlobalLists[0].Codes[i], c.global[i]);
    }
}

TEST(KelScope, ChannelNumbers)
{
    const std::pair<const char*, int> cases[] = {{"X1", 0}, {"Y1", 1}, {"Z1", 2}, {"X2", 3},  {"Y2", 4},
                                                 {"Z2", 5}, {" Z2 ", 5}, {"z2", 0}, {"", 0}, {"Noise", 0}};
    for (const auto& [name, no] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TKelScopeModul::ChannelNo(name), no);
    }
}

TEST(KelScope, WholeExportNamesBytesAndXml)
{
    kel::test::TempFolder dir;
    const std::string vlt = writeMeterFile(dir / "m.vlt", kLevel);
    kel::test::writeWholeFile(dir / "m.VCD", "stands in for the characteristic values");

    TKelScopeModul m;
    std::string outName;
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName), kel::errOk);
    const fs::path folder = dir / "240307_060000";
    EXPECT_EQ(outName, folder.string());

    // Identifiers: Wd channels 280..284, the Wk channel 360..364.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expectedNames = {
        "Kel740.xml",
        "Stapler-0-1-0-4-0-0.850",   "Stapler-0-2-280-1-0-0.850", "Stapler-0-2-281-1-0-0.850",
        "Stapler-0-2-282-1-0-0.850", "Stapler-0-2-283-1-0-0.850", "Stapler-0-2-284-1-0-0.850",
        "Stapler-1-1-0-4-0-0.850",   "Stapler-1-2-280-1-0-0.850", "Stapler-1-2-281-1-0-0.850",
        "Stapler-1-2-282-1-0-0.850", "Stapler-1-2-283-1-0-0.850", "Stapler-1-2-284-1-0-0.850",
        "Stapler-2-1-0-4-0-0.850",   "Stapler-2-2-360-1-0-0.850", "Stapler-2-2-361-1-0-0.850",
        "Stapler-2-2-362-1-0-0.850", "Stapler-2-2-363-1-0-0.850", "Stapler-2-2-364-1-0-0.850"};
    EXPECT_EQ(names, expectedNames);

    // Global values in list order a_w, MTVV, VDV, overload share.
    EXPECT_EQ(doublesOf(readWholeFile(folder / "Stapler-2-1-0-4-0-0.850")), (std::vector<double>{0.55, 1.7, 9.0, 2.5}));
    const std::string globalBytes = readWholeFile(folder / "Stapler-0-1-0-4-0-0.850");
    ASSERT_EQ(globalBytes.size(), 32u);
    // 0.41 as a little-endian IEEE double: 0x3FDA3D70A3D70A3D.
    EXPECT_EQ(globalBytes.substr(0, 8), std::string("\x3D\x0A\xD7\xA3\x70\x3D\xDA\x3F", 8));

    // Profile values: X1 is a ramp t (t = p - 1 s), stored times 1, 1.25,
    // 1.5, 1.75 per value group; 300 periods cross two 128-period chunks.
    for (int group = 0; group < 4; ++group) {
        SCOPED_TRACE("group " + std::to_string(group));
        const auto values = doublesOf(readWholeFile(folder / ("Stapler-0-2-28" + std::to_string(group) + "-1-0-0.850")));
        ASSERT_EQ(values.size(), 300u);
        for (int p : {0, 1, 127, 128, 129, 255, 256, 299})
            EXPECT_DOUBLE_EQ(values[static_cast<std::size_t>(p)], p * (1.0 + 0.25 * group)) << "period " << p;
    }
    const auto z1 = doublesOf(readWholeFile(folder / "Stapler-2-2-362-1-0-0.850"));
    ASSERT_EQ(z1.size(), 300u);
    EXPECT_DOUBLE_EQ(z1[299], 3.0); // const 2 stored with scale 0.5 -> 4 * 1.5 * 0.5
    const auto overload = doublesOf(readWholeFile(folder / "Stapler-1-2-284-1-0-0.850"));
    ASSERT_EQ(overload.size(), 300u);
    EXPECT_DOUBLE_EQ(overload[200], 2.5); // cell 25 in 0.1 %

    // The description, parsed back.
    pugi::xml_document doc;
    const std::string xml = readWholeFile(folder / "Kel740.xml");
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(xml.find("\n  <Standard"), std::string::npos) << "pretty-printed";
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node meas = doc.child("Measurement");
    auto attrs = [](pugi::xml_node n) {
        std::vector<std::string> a;
        for (auto at : n.attributes())
            a.push_back(std::string(at.name()) + "=" + at.value());
        return a;
    };
    EXPECT_EQ(attrs(meas), (std::vector<std::string>{"Mode=Vibration", "InstrumentId=KEL740",
                                                     "StartTime=2024-03-07 06:00:00.000",
                                                     "EndTime=2024-03-07 06:05:00.000", "Periods=300"}));
    std::vector<std::string> children;
    for (auto c : meas.children())
        children.push_back(c.name());
    EXPECT_EQ(children, (std::vector<std::string>{"Standard", "Global", "Profile", "InputChannel", "InputChannel",
                                                  "InputChannel"}));
    EXPECT_EQ(attrs(meas.child("Standard")),
              (std::vector<std::string>{"Category=Whole_body", "Name=ISO2631", "Number=", "SubNumber=", "Revision=",
                                        "Criteria=Health", "SubCriteria="}));
    EXPECT_EQ(attrs(meas.child("Global")), (std::vector<std::string>{"Type=Level", "Report=Global",
                                                                     "Functions=281,282,283,284,361,362,363,364",
                                                                     "PeriodLength=300000"}));
    EXPECT_EQ(attrs(meas.child("Profile")),
              (std::vector<std::string>{"Type=Level", "Report=Profile",
                                        "Functions=280,281,282,283,284,360,361,362,363,364", "PeriodLength=1000"}));
    const pugi::xml_node z = meas.find_child_by_attribute("InputChannel", "Name", "Z1");
    EXPECT_EQ(attrs(z), (std::vector<std::string>{"Port=Stapler", "Id=Stapler", "ChannelNo=2", "Name=Z1",
                                                  "Type=Vibration", "DeviceType=Kel740", "Overloaded=true",
                                                  "SoftwareVersion=r3.12", "Sensitivity=1.0"}));
    EXPECT_EQ(attrs(z.first_child()),
              (std::vector<std::string>{"Type=Level", "Report=Global", "Functions=361,362,363,364", "Id=1",
                                        "StartTime=2024-03-07 06:00:00.000", "Periods=1", "PeriodLength=300000"}));
    EXPECT_EQ(attrs(z.last_child()),
              (std::vector<std::string>{"Type=Level", "Report=Profile", "Functions=360,361,362,363,364", "Id=2",
                                        "StartTime=2024-03-07 06:00:00.000", "Periods=300", "PeriodLength=1000"}));
    EXPECT_STREQ(meas.find_child_by_attribute("InputChannel", "Name", "X1").attribute("Overloaded").value(), "false");
}

TEST(KelScope, StandardEightHasNoKbfInItsGlobals)
{
    kel::test::TempFolder dir;
    std::vector<std::string> items = kLevel;
    items.push_back("standard=8");
    const std::string vlt = writeMeterFile(dir / "m.vlt", items);
    kel::test::writeWholeFile(dir / "m.vcd", "x");
    kel::TKelScopeTotals totals{};
    totals[0].KBFmax = 0.75;
    totals[0].KBFTm = 0.5;
    totals[0].OverloadShare = 1.5;
    TKelScopeModul m;
    std::string outName;
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(totals), outName), kel::errOk);
    EXPECT_EQ(doublesOf(readWholeFile(dir / "240307_060000" / "Stapler-0-1-0-3-0-0.850")),
              (std::vector<double>{0.75, 0.5, 1.5}));
}

TEST(KelScope, ZeroPeriodsStillDescribeTheMeasurement)
{
    kel::test::TempFolder dir;
    std::vector<std::string> items = kLevel;
    items.push_back("samples=0");
    const std::string vlt = writeMeterFile(dir / "m.vlt", items);
    kel::test::writeWholeFile(dir / "m.vcd", "x");
    TKelScopeModul m;
    std::string outName;
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName), kel::errOk);
    const fs::path folder = dir / "240307_060000";
    EXPECT_TRUE(fs::exists(folder / "Kel740.xml"));
    EXPECT_EQ(fs::file_size(folder / "Stapler-0-1-0-4-0-0.850"), 32u);
    EXPECT_EQ(fs::file_size(folder / "Stapler-0-2-280-1-0-0.850"), 0u);
}

TEST(KelScope, Failures)
{
    kel::test::TempFolder dir;
    const std::string vlt = writeMeterFile(dir / "m.vlt", kLevel);
    TKelScopeModul m;
    std::string outName;

    // No .vcd file: its name is reported, and no folder is made.
    EXPECT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName),
              kel::errFileMissing);
    EXPECT_EQ(outName, (dir / "m.vcd").string());
    EXPECT_FALSE(fs::exists(dir / "240307_060000"));

    // The reader's code passes through.
    kel::test::writeWholeFile(dir / "m.vcd", "x");
    EXPECT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader({}, kel::errFileDamaged), outName),
              kel::errFileDamaged);

    // A folder that cannot be made.
    EXPECT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir / "no" / "where"), totalsReader(sampleTotals()), outName),
              kel::errNoCacheFolder);
    EXPECT_EQ(outName, (dir / "no" / "where" / "240307_060000").string());

    // A header the reader refuses.
    EXPECT_EQ(m.ExportLongTimeFile((dir / "none.vlt").string(), namerFor(dir.path()), totalsReader({}), outName),
              kel::errFileMissing);
    EXPECT_EQ(outName, (dir / "none.vlt").string());
    // Nothing was created by any of them.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path()))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"m.vcd", "m.vlt"}));
}

// An export that fails while it writes leaves an older export of the same
// recording exactly as it was; one that succeeds replaces its files. What
// else stands in the folder - the user's, another meter's - stays either way.
TEST(KelScope, FailedExportKeepsTheOlderFolder)
{
    kel::test::TempFolder dir;
    const std::string vlt = writeMeterFile(dir / "m.vlt", kLevel);
    kel::test::writeWholeFile(dir / "m.vcd", "x");
    const fs::path folder = dir / "240307_060000";
    TKelScopeModul m;
    std::string outName;
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName), kel::errOk);
    kel::test::writeWholeFile(folder / "Alt-0-2-281-1-0-0.850", "another meter's");
    kel::test::writeWholeFile(folder / "notes.txt", "mine");
    const std::string olderXml = readWholeFile(folder / "Kel740.xml");
    kel::TKelScopeTotals changed = sampleTotals();
    changed[0].ValueA = 0.875;
    for (const std::size_t diskFullAfter : {std::size_t{0}, std::size_t{100}}) {
        SCOPED_TRACE(diskFullAfter);
        kel::setAtomicWriteFailurePoint(diskFullAfter);
        EXPECT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(changed), outName),
                  kel::errFileWrite);
        kel::setAtomicWriteFailurePoint(std::nullopt);
        EXPECT_TRUE(outName.starts_with(folder.string() + "/")) << outName;
        EXPECT_EQ(readWholeFile(folder / "Kel740.xml"), olderXml);
        EXPECT_EQ(doublesOf(readWholeFile(folder / "Stapler-0-1-0-4-0-0.850")).at(0), 0.41);
        std::size_t entries = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            entries += e.path().filename().string().starts_with(".") ? 100 : 1;
        EXPECT_EQ(entries, 3u); // m.vlt, m.vcd, the older folder; nothing hidden
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
    }
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(changed), outName), kel::errOk);
    EXPECT_EQ(outName, folder.string());
    EXPECT_EQ(doublesOf(readWholeFile(folder / "Stapler-0-1-0-4-0-0.850")).at(0), 0.875);
    EXPECT_EQ(readWholeFile(folder / "Alt-0-2-281-1-0-0.850"), "another meter's");
    EXPECT_EQ(readWholeFile(folder / "notes.txt"), "mine");
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::owner_all, fs::perms::owner_all);

    // A new folder that a failed export made is taken away again.
    fs::remove_all(folder);
    kel::setAtomicWriteFailurePoint(std::size_t{100});
    EXPECT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(changed), outName), kel::errFileWrite);
    kel::setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_FALSE(fs::exists(folder));
}

// The export's own files are those it names; anything else in a folder is
// the user's.
TEST(KelScope, OwnFileNames)
{
    const struct {
        const char* name;
        bool own;
    } rows[] = {
        {"Kel740.xml", true},
        {"Stapler-0-1-0-4-0-0.850", true},
        {"Stapler-5-2-364-1-0-0.850", true},
        {"-2-1-0-3-0-0.850", true},            // an empty identification text
        {"S-N 12-1-2-281-1-0-0.850", true},    // "-" inside the text
        {"notes.txt", false},
        {"kel740.xml", false},
        {"Stapler-6-1-0-4-0-0.850", false},    // no channel 6
        {"Stapler-0-1-0-4-0-0.850.bak", false},
        {"Stapler-0-3-281-1-0-0.850", false},
        {"0-0.850", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(kel::IsKelScopeOutputName(row.name), row.own) << row.name;
}

// Exported again into the same folder: the export's files are replaced, and
// what the user put there stays (a file, a link, a folder with its content,
// a file named like another meter's value file). A file standing where the
// folder goes is not replaced.
TEST(KelScope, AnExportAgainKeepsWhatTheUserPutThere)
{
    kel::test::TempFolder dir;
    const std::string vlt = writeMeterFile(dir / "m.vlt", kLevel);
    kel::test::writeWholeFile(dir / "m.vcd", "x");
    const fs::path folder = dir / "240307_060000";
    TKelScopeModul m;
    std::string outName;
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName), kel::errOk);
    kel::test::writeWholeFile(folder / "notes.txt", "mine");
    fs::create_directory(folder / "Fotos");
    kel::test::writeWholeFile(folder / "Fotos" / "a.jpg", "picture");
    fs::create_symlink("notes.txt", folder / "link");
    kel::test::writeWholeFile(folder / "Alt-0-1-0-4-0-0.850", "an older meter text");
    kel::TKelScopeTotals changed = sampleTotals();
    changed[2].ValueA = 0.75;
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(changed), outName), kel::errOk);

    EXPECT_EQ(readWholeFile(folder / "notes.txt"), "mine");
    EXPECT_EQ(readWholeFile(folder / "Fotos" / "a.jpg"), "picture");
    EXPECT_EQ(fs::read_symlink(folder / "link"), "notes.txt");
    EXPECT_EQ(readWholeFile(folder / "Alt-0-1-0-4-0-0.850"), "an older meter text");
    EXPECT_EQ(doublesOf(readWholeFile(folder / "Stapler-2-1-0-4-0-0.850")), (std::vector<double>{0.75, 1.7, 9.0, 2.5}));
    std::size_t own = 0, others = 0;
    for (const auto& e : fs::directory_iterator(folder))
        ++(kel::IsKelScopeOutputName(e.path().filename().string()) ? own : others);
    EXPECT_EQ(own, 20u);
    EXPECT_EQ(others, 3u);
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();

    // A file under the folder's name: no folder can be made there.
    fs::remove_all(folder);
    kel::test::writeWholeFile(folder, "a file of the user's");
    EXPECT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName),
              kel::errNoCacheFolder);
    EXPECT_EQ(outName, folder.string());
    EXPECT_EQ(readWholeFile(folder), "a file of the user's");
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

// The meter's identification text becomes part of file names: separators
// and control characters in it become "_", the files stay in the export's
// folder, and the description keeps the text as the meter wrote it.
TEST(KelScope, IdentificationTextsWithSeparatorsStayInTheFolder)
{
    const struct {
        const char* id;
        const char* namePart;
    } cases[] = {{"S/N 12", "S_N 12"}, {"a\\b", "a_b"}, {"../../x", ".._.._x"}, {"..", ".."}, {"a\x01", "a_"},
                 {"Halle..3", "Halle..3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        kel::test::TempFolder dir;
        fs::create_directory(dir / "out");
        std::vector<std::string> items = kLevel;
        items.push_back(std::string("id=") + c.id);
        const std::string vlt = writeMeterFile(dir / "m.vlt", items);
        kel::test::writeWholeFile(dir / "m.vcd", "x");
        TKelScopeModul m;
        std::string outName;
        ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir / "out"), totalsReader(sampleTotals()), outName), kel::errOk);
        const fs::path folder = dir / "out" / "240307_060000";
        EXPECT_EQ(outName, folder.string());
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
            names.push_back(e.path().lexically_relative(dir / "out").string());
        for (const std::string& name : names) {
            EXPECT_TRUE(name == "240307_060000" || name == "240307_060000/Kel740.xml"
                        || name.starts_with("240307_060000/" + std::string(c.namePart) + "-"))
                << name;
        }
        EXPECT_TRUE(fs::exists(folder / (std::string(c.namePart) + "-0-1-0-4-0-0.850")));
        EXPECT_EQ(kel::SafeNamePart(c.id), c.namePart);
        EXPECT_EQ(m.Header.IdText, c.id);
        EXPECT_EQ(kel::test::strictXmlProblem(readWholeFile(folder / "Kel740.xml")), "");
    }
}

// A profile source that breaks off leaves no profile file behind.
TEST(KelScope, BrokenPeriodRecordsLeaveNoProfileFile)
{
    kel::test::TempFolder dir;
    TKelScopeModul m;
    m.Header.ChannelCount = 1;
    m.Header.ChannelNames[0] = "X1";
    m.Header.PeriodCount = 200;
    m.Header.IdText = "T";
    m.PrepareFunctions();
    exports::MemorySource source(std::string(27 * 150, '\0'));
    std::string outName;
    {
        kel::TKelScopeFiles files;
        EXPECT_EQ(m.WriteProfileValues(dir.path().string() + "/", source, outName, files), kel::errFileRead);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace

namespace {

// The overall values come from the .vcd file's second set, by channel
// number: a file with Y1 and Z2 only fills entries 1 and 5.
TEST(KelScope, TotalsFromACharacteristicValueFile)
{
    kel::test::TempFolder dir;
    kel::synth::VcdDescription d = kel::synth::DefaultVcdDescription();
    for (const char* item : {"channels=Y1,Z2", "aw=0.25,0.5", "mtvv=0.75,1", "vdv=2,3", "overloads=0,1.5",
                             "kbfmax=0.125,0.375", "kbftm=0.0625,0.25"})
        ASSERT_EQ(kel::synth::ApplyVcdItem(d, item), "");
    const auto bytes = kel::synth::SynthesizeVcd(d);
    kel::test::writeWholeFile(dir / "m.vcd", std::string(bytes.begin(), bytes.end()));

    kel::TKelScopeTotals totals{};
    ASSERT_EQ(kel::ReadKelScopeTotals((dir / "m.vcd").string(), totals), kel::errOk);
    EXPECT_EQ(totals[0].ValueA, 0.0);
    EXPECT_EQ(totals[1].ValueA, 0.25);
    EXPECT_EQ(totals[1].ValueB, 0.75);
    EXPECT_EQ(totals[1].ValueC, 2.0);
    EXPECT_FALSE(totals[1].Overloaded);
    EXPECT_EQ(totals[5].ValueA, 0.5);
    EXPECT_EQ(totals[5].KBFmax, 0.375);
    EXPECT_EQ(totals[5].KBFTm, 0.25);
    EXPECT_EQ(totals[5].OverloadShare, 1.5);
    EXPECT_TRUE(totals[5].Overloaded);
    EXPECT_EQ(kel::ReadKelScopeTotals((dir / "none.vcd").string(), totals), kel::errFileMissing);
}

// A building's global values are v_w, PPV, VDV and the overload share. The
// .vcd file keeps the PPV in value D and the MTVV in value B; the summary
// (/vcd) prints value D under "PPV", so the KelScope folder must carry the
// same number under function 475 (code 15 with weighting 12).
TEST(KelScope, BuildingPpvIsTheCharacteristicValuePpv)
{
    kel::test::TempFolder dir;
    const std::string vlt = writeMeterFile(dir / "b.vlt", {"kind=5", "standard=101", "channels=X1", "weightings=12",
                                                           "period=1", "samples=3", "start=2024-03-07T06:00:00",
                                                           "id=Haus"});
    kel::synth::VcdDescription d = kel::synth::DefaultVcdDescription();
    for (const char* item : {"kind=5", "standard=101", "channels=X1", "unitkinds=3", "weightings=12", "aw=1.25",
                             "mtvv=1.5", "vdv=3.5", "ppv=2.1", "flags=39", "overloads=0.5"})
        ASSERT_EQ(kel::synth::ApplyVcdItem(d, item), "");
    const auto bytes = kel::synth::SynthesizeVcd(d);
    kel::test::writeWholeFile(dir / "b.vcd", std::string(bytes.begin(), bytes.end()));

    fs::create_directory(dir / "out");
    TKelScopeModul m;
    std::string outName;
    ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir / "out"), kel::ReadKelScopeTotals, outName), kel::errOk);
    EXPECT_EQ(m.FunctionListText(false, 0), "474,475,463,464");
    // A Real6 field keeps these values to about seven digits.
    const auto global = doublesOf(readWholeFile(dir / "out" / "240307_060000" / "Haus-0-1-0-4-0-0.850"));
    ASSERT_EQ(global.size(), 4u);
    EXPECT_NEAR(global[0], 1.25, 1e-6);
    EXPECT_NEAR(global[1], 2.1, 1e-6) << "PPV, not the MTVV 1.5";
    EXPECT_NEAR(global[2], 3.5, 1e-6);
    EXPECT_NEAR(global[3], 0.5, 1e-6);
}

} // namespace

namespace {

// Two meters started together: level files of one start second, "SN1" and
// "SN2", each with its characteristic-value file.
class TwoMeters : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir / "out");
        for (const char* id : {"SN1", "SN2"}) {
            std::vector<std::string> items = kLevel;
            items.push_back(std::string("id=") + id);
            vlt[id] = writeMeterFile(dir / (std::string(id) + ".vlt"), items);
            const auto bytes = kel::synth::SynthesizeVcd(kel::synth::DefaultVcdDescription());
            kel::test::writeWholeFile(dir / (std::string(id) + ".vcd"), std::string(bytes.begin(), bytes.end()));
        }
    }

    // An export run as the window starts one.
    int run(const std::vector<std::string>& ids, std::vector<std::string>* log = nullptr)
    {
        kel::TKennValCore core;
        core.Settings.DestFolder = (dir / "out").string() + "/";
        kel::TKennValBatchHost host(core);
        std::vector<std::string> files;
        for (const std::string& id : ids)
            files.push_back(vlt[id]);
        const int r = host.ExportKelScopeFiles(files);
        if (log)
            *log = core.Log;
        return r;
    }

    // The folder's description names this meter only, parses as XML 1.0,
    // and every value file it implies is there with its full length.
    void expectWholeExport(const fs::path& folder, const std::string& id)
    {
        SCOPED_TRACE(folder.filename().string() + " " + id);
        const std::string xml = readWholeFile(folder / "Kel740.xml");
        ASSERT_EQ(kel::test::strictXmlProblem(xml), "");
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        std::size_t channels = 0;
        for (const pugi::xml_node c : doc.child("Measurement").children("InputChannel")) {
            EXPECT_STREQ(c.attribute("Id").value(), id.c_str());
            ++channels;
        }
        EXPECT_EQ(channels, 3u);
        for (int ch = 0; ch < 3; ++ch) {
            const std::string base = id + "-" + std::to_string(ch);
            EXPECT_EQ(fs::file_size(folder / (base + "-1-0-4-0-0.850")), 32u);
            const int w = ch == 2 ? 360 : 280;
            for (int f = w; f < w + 5; ++f)
                EXPECT_EQ(fs::file_size(folder / (base + "-2-" + std::to_string(f) + "-1-0-0.850")), 300u * 8);
        }
    }

    // Everything in the folder tree, with each file's bytes.
    std::map<std::string, std::string> contents() const
    {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(dir / "out"))
            all[e.path().lexically_relative(dir / "out").string()] = e.is_regular_file() ? readWholeFile(e.path()) : "";
        return all;
    }

    kel::test::TempFolder dir;
    std::map<std::string, std::string> vlt;
};

// However the two recordings are exported - in one run, in two, in either
// order, again - each keeps a folder of its own, whole and described, and
// exporting one again finds its own folder. The user's entries (a file
// named like a third meter's value file among them) stay.
TEST_F(TwoMeters, EachRecordingKeepsItsOwnFolder)
{
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> runs;
        const char* first; // the meter of the plain folder; the other has "_2"
    } cases[] = {
        {"one run", {{"SN1", "SN2"}}, "SN1"},
        {"two runs", {{"SN1"}, {"SN2"}}, "SN1"},
        {"two runs, the other first", {{"SN2"}, {"SN1"}}, "SN2"},
        {"again in one run, reversed", {{"SN1"}, {"SN2"}, {"SN2", "SN1"}}, "SN1"},
        {"each again alone", {{"SN1", "SN2"}, {"SN2"}, {"SN1"}, {"SN2"}}, "SN1"},
        {"the same file twice in one run", {{"SN1", "SN1"}, {"SN2"}}, "SN1"},
    };
    const fs::path plain = dir / "out" / "240307_060000";
    const fs::path second = dir / "out" / "240307_060000_2";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "out");
        fs::create_directories(plain / "Fotos");
        kel::test::writeWholeFile(plain / "Fotos" / "a.jpg", "picture");
        kel::test::writeWholeFile(plain / "SN3-0-1-0-4-0-0.850", "mine");
        for (const auto& ids : c.runs)
            ASSERT_EQ(run(ids), kel::errOk);
        const std::string other = std::string(c.first) == "SN1" ? "SN2" : "SN1";
        expectWholeExport(plain, c.first);
        expectWholeExport(second, other);
        EXPECT_FALSE(fs::exists(dir / "out" / "240307_060000_3"));
        EXPECT_EQ(readWholeFile(plain / "Fotos" / "a.jpg"), "picture");
        EXPECT_EQ(readWholeFile(plain / "SN3-0-1-0-4-0-0.850"), "mine");
        for (const auto& [name, bytes] : contents())
            EXPECT_TRUE(name.starts_with("240307_060000/" + std::string(c.first) + "-")
                        || name.starts_with("240307_060000_2/" + other + "-") || name.ends_with("Kel740.xml")
                        || name.find("Fotos") != std::string::npos || name.find("SN3") != std::string::npos
                        || name == "240307_060000" || name == "240307_060000_2")
                << name;
    }

    // The log names the second folder and why.
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    ASSERT_EQ(run({"SN1"}), kel::errOk);
    std::vector<std::string> log;
    ASSERT_EQ(run({"SN2"}, &log), kel::errOk);
    EXPECT_EQ(log, (std::vector<std::string>{kel::OtherRecordingText + second.string(),
                                             vlt["SN2"] + "      ->  " + second.string(), " "}));
}

// A folder whose description is not an export of this recording - another
// start, a file the user named so, a folder in its place - is not written
// into.
TEST_F(TwoMeters, AForeignDescriptionIsLeftAlone)
{
    const fs::path plain = dir / "out" / "240307_060000";
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"not XML", [&] { kel::test::writeWholeFile(plain / "Kel740.xml", "my notes"); }},
        {"another root", [&] { kel::test::writeWholeFile(plain / "Kel740.xml", "<Notes/>"); }},
        {"the same meter at another millisecond",
         [&] {
             kel::test::writeWholeFile(plain / "Kel740.xml",
                                       "<Measurement StartTime=\"2024-03-07 06:00:00.250\"><InputChannel Id=\"SN1\"/>"
                                       "</Measurement>");
         }},
        {"a folder", [&] { fs::create_directory(plain / "Kel740.xml"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "out");
        fs::create_directories(plain);
        c.make();
        const auto before = contents();
        ASSERT_EQ(run({"SN1"}), kel::errOk);
        expectWholeExport(dir / "out" / "240307_060000_2", "SN1");
        auto after = contents();
        std::erase_if(after, [](const auto& e) { return e.first.starts_with("240307_060000_2"); });
        EXPECT_EQ(after, before);
    }
}

// An export killed at any moment - before the first of its files is in
// place, after any of them, after the last - removes nothing of the other
// recording or of the user, and the next run (which clears what the killed
// one left, as every run does) completes it.
TEST_F(TwoMeters, KilledAtAnyMomentNothingElseGoes)
{
    const fs::path plain = dir / "out" / "240307_060000";
    const fs::path second = dir / "out" / "240307_060000_2";
    ASSERT_EQ(run({"SN1"}), kel::errOk);
    fs::create_directory(plain / "Fotos");
    kel::test::writeWholeFile(plain / "Fotos" / "a.jpg", "picture");
    kel::test::writeWholeFile(plain / "SN3-0-1-0-4-0-0.850", "mine");
    const auto before = contents();

    // 19 files: the description and 18 value files.
    for (const char* id : {"SN2", "SN1"}) {
        for (std::size_t moment = 0; moment <= 19; ++moment) {
            SCOPED_TRACE(std::string(id) + " killed at " + std::to_string(moment));
            fs::remove_all(second);
            const pid_t pid = ::fork();
            if (pid == 0) {
                kel::setKelScopePublishHook([moment](std::size_t published) {
                    if (published == moment)
                        ::raise(SIGKILL);
                });
                run({id});
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status));
            // The other recording's and the user's entries, as they were;
            // an export of SN1 itself rewrites its files with the same bytes.
            auto now = contents();
            std::erase_if(now, [](const auto& e) {
                return e.first.starts_with("240307_060000_2") || fs::path(e.first).filename().string().starts_with(".");
            });
            EXPECT_EQ(now, before);

            ASSERT_EQ(run({id}), kel::errOk);
            EXPECT_EQ(contents().size(), before.size() + (std::string(id) == "SN2" ? 20u : 0u));
            expectWholeExport(plain, "SN1");
            if (std::string(id) == "SN2")
                expectWholeExport(second, "SN2");
        }
    }
}

// Kel740.xml parses as XML 1.0 whatever the meter wrote into its texts:
// characters XML cannot hold are written as "?". An end the calendar cannot
// state refuses the export as a start it cannot state does.
TEST(KelScope, DescriptionIsXmlAndStatesItsEnd)
{
    const struct {
        const char* name;
        std::vector<std::string> items;
        const char* id;
        const char* software;
    } rows[] = {
        {"control characters", {"id=Halle\x01 3", "software=r3\x1F.12"}, "Halle? 3", "r3?.12"},
        {"a tab stays", {"id=Halle\t3"}, "Halle\t3", "r3.12"},
        {"umlauts stay", {"id=Gr\xC3\xBC" "ne"}, "Gr\xC3\xBC" "ne", "r3.12"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kel::test::TempFolder dir;
        std::vector<std::string> items = kLevel;
        items.insert(items.end(), row.items.begin(), row.items.end());
        const std::string vlt = writeMeterFile(dir / "m.vlt", items);
        kel::test::writeWholeFile(dir / "m.vcd", "x");
        TKelScopeModul m;
        std::string outName;
        ASSERT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName), kel::errOk);
        const std::string xml = readWholeFile(fs::path(outName) / "Kel740.xml");
        EXPECT_EQ(kel::test::strictXmlProblem(xml), "");
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml.c_str()));
        const pugi::xml_node c = doc.child("Measurement").child("InputChannel");
        EXPECT_STREQ(c.attribute("Id").value(), row.id);
        EXPECT_STREQ(c.attribute("Port").value(), row.id);
        EXPECT_STREQ(c.attribute("SoftwareVersion").value(), row.software);
    }

    // 300 periods at the end of the last day the calendar has: from 23:55:00
    // they end at midnight, beyond it.
    for (const auto& [start, result] : {std::pair{"9999-12-31T23:54:59", kel::errOk},
                                        std::pair{"9999-12-31T23:55:00", kel::errFileStructure}}) {
        SCOPED_TRACE(start);
        kel::test::TempFolder dir;
        std::vector<std::string> items = kLevel;
        items.push_back(std::string("start=") + start);
        const std::string vlt = writeMeterFile(dir / "m.vlt", items);
        kel::test::writeWholeFile(dir / "m.vcd", "x");
        TKelScopeModul m;
        std::string outName;
        EXPECT_EQ(m.ExportLongTimeFile(vlt, namerFor(dir.path()), totalsReader(sampleTotals()), outName), result);
        EXPECT_EQ(m.NoCalendarEnd, result != kel::errOk);
        if (result == kel::errOk) {
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file((fs::path(outName) / "Kel740.xml").c_str()));
            EXPECT_STREQ(doc.child("Measurement").attribute("EndTime").value(), "9999-12-31 23:59:59.000");
        } else {
            EXPECT_EQ(outName, vlt);
            std::size_t entries = 0;
            for (const auto& e : fs::directory_iterator(dir.path()))
                entries += e.path().filename() == "m.vlt" || e.path().filename() == "m.vcd" ? 0 : 1;
            EXPECT_EQ(entries, 0u);
        }
    }
}

} // namespace
