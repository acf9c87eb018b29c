// The program log: its header and line format, the setting that switches it
// on, and that a log that cannot be written only reports a code.
#include "TempFolder.h"

#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/ProgLog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// 2026-12-14 09:05:07: 46370 days after 1899-12-30 plus the day fraction.
constexpr kel::TDateTime kNow = 46370.0 + (9 * 3600 + 5 * 60 + 7) / 86400.0;

const std::string kHeader = std::string(37, '*') + "\r\n" + std::string(37, '*') + "\r\n" +
                            "Start ProgLog:  14.12.2026   09:05:07\r\n" + std::string(15, '*') + "\r\n";

TEST(ProgLog, ReplacesOldLogAndAppendsLinesAsWindows1252)
{
    kel::test::TempFolder folder;
    kel::test::writeWholeFile(folder / "tremoda.log", "old run\r\n");
    bool enabled = true;
    kel::TProgLog log([&] { return enabled; });

    ASSERT_EQ(log.StartProgLog(folder.path(), kNow, "dd/mm/yyyy", "hh:nn:ss"), kel::errOk);
    EXPECT_EQ(log.LogFileName(), folder / "tremoda.log");
    ASSERT_EQ(log.WriteProgLog("Bericht: Schritt 1 Größe"), kel::errOk);
    enabled = false; // the setting is asked at every call
    ASSERT_EQ(log.WriteProgLog("not written"), kel::errOk);

    EXPECT_EQ(kel::test::readWholeFile(folder / "tremoda.log"),
              kHeader + kel::utf8ToCp1252("Bericht: Schritt 1 Größe") + "\r\n");
}

TEST(ProgLog, DisabledLogTouchesNothing)
{
    kel::test::TempFolder folder;
    kel::TProgLog log([] { return false; });
    EXPECT_EQ(log.StartProgLog(folder.path(), kNow, "dd/mm/yyyy", "hh:nn:ss"), kel::errOk);
    EXPECT_EQ(log.WriteProgLog("x"), kel::errOk);
    EXPECT_FALSE(std::filesystem::exists(folder / "tremoda.log"));
    EXPECT_TRUE(log.LogFileName().empty());
}

TEST(ProgLog, WriteFailuresAreReportedNotFatal)
{
    kel::test::TempFolder folder;
    kel::TProgLog log([] { return true; });

    // Never started: nowhere to write.
    EXPECT_EQ(log.WriteProgLog("x"), kel::errFileWrite);

    // A "program folder" that is a file: the log can be neither created
    // nor appended to.
    kel::test::writeWholeFile(folder / "plain", "");
    EXPECT_EQ(log.StartProgLog(folder / "plain", kNow, "dd/mm/yyyy", "hh:nn:ss"), kel::errFileWrite);
    EXPECT_EQ(log.WriteProgLog("x"), kel::errFileWrite);

    // An old log that cannot be replaced (the write of its successor fails
    // at its first byte) is appended to.
    kel::test::writeWholeFile(folder / "tremoda.log", "old\r\n");
    kel::setAtomicWriteFailurePoint(0);
    const int started = log.StartProgLog(folder.path(), kNow, "dd/mm/yyyy", "hh:nn:ss");
    kel::setAtomicWriteFailurePoint(std::nullopt);
    EXPECT_EQ(started, kel::errOk);
    EXPECT_EQ(log.WriteProgLog("line"), kel::errOk);
    EXPECT_EQ(kel::test::readWholeFile(folder / "tremoda.log"), "old\r\n" + kHeader + "line\r\n");
}

} // namespace
