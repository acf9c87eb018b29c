// The two information windows show what their logic gives and answer as
// their buttons say, driven without a modal loop.
#include "tdwidgets/FileInfoForm.h"
#include "tdwidgets/MeasInfoDlg.h"
#include "tdwidgets/WeightForms.h"
#include "FieldWords.h"

#include "tddata/ConfigData.h"
#include "tddata/DataModul.h"
#include "tdview/FileInfoReport.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tdeval/WeightDefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include "InfoFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kel {
namespace {

class InfoDialogs : public test::InfoFixture {
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        block_->FileCount = 1;
        block_->FilesSummed = 1;
        block_->TotalDuration = 600.0;
        block_->AnyNoise = true;
        TMeasFileInfo& f = block_->Files[0];
        f.Valid = true;
        f.FileName = "m.vmd";
        f.MeasKind = 0; // hand-arm: built-ins 16 and 17
        f.StandardCode = 1;
        f.ChannelCount = 3;
        for (int c = 0; c < 3; ++c) {
            f.ChanInfo[c].Active = true;
            f.ChanInfo[c].Direction = static_cast<uint8_t>(3 + c);
        }
        config_.WeightConfID = {-1, weights_.Definitions[17].Id, -1};
    }

    // The dialog reads the fixture's definitions, configuration and settings.
    void wire(TMeasInfoDlg& dlg)
    {
        dlg.Services = [this] {
            TMeasInfoServices s;
            s.Weights = &weights_;
            s.Config = &config_;
            s.Settings = ini_.get();
            s.MainServices = &main_;
            return s;
        };
    }

    // The dialog shown over the block with the A(8) computation checked,
    // so that the exposure minutes take typing.
    void showWithExposure(TMeasInfoDlg& dlg)
    {
        wire(dlg);
        dlg.Prepare("/data/m.vmd", *block_);
        dlg.show();
        dlg.CheckBoxA8->setChecked(true);
        dlg.CheckBoxA8Click();
    }
};

TEST_F(InfoDialogs, MeasInfoShowsTheRowsAndAnswersByItsButtons)
{
    TMeasInfoDlg dlg(*dm_);
    wire(dlg);
    EXPECT_EQ(dlg.windowTitle(), "Messdaten-Info");
    EXPECT_EQ(dlg.OKBtn->text(), "Auswerten");
    EXPECT_TRUE(dlg.OKBtn->isDefault());
    EXPECT_EQ(dlg.ReturnBtn->text(), "Zurück");
    EXPECT_EQ(dlg.CancelBtn->text(), "Abbrechen");

    struct Case {
        const char* name;
        void (TMeasInfoDlg::*click)();
        int result;
        bool written;
    };
    const Case cases[] = {
        {"Abbrechen", &TMeasInfoDlg::CancelBtnClick, 2, false},
        {"Zurück", &TMeasInfoDlg::ReturnBtnClick, 4, false},
        {"Auswerten", &TMeasInfoDlg::OKBtnClick, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMultiFileDataStru& b = *block_;
        b.NormCode = 0;
        b.WeightConfName.clear();
        dlg.Prepare("/data/m.vmd", b);

        ASSERT_EQ(dlg.InfoListEditor->rowCount(), 7);
        const std::vector<std::string> rows = MeasInfoValueRows(*dm_, b);
        const char* keys[7] = {"gemessen am:", "Messtyp:", "Messdauer:", "erfasste Kanäle:", "", "", ""};
        for (int r = 0; r < 7; ++r) {
            EXPECT_EQ(dlg.InfoListEditor->item(r, 0)->text().toStdString(), keys[r]);
            EXPECT_EQ(dlg.InfoListEditor->item(r, 1)->text().toStdString(), rows[r]);
        }
        EXPECT_EQ(dlg.InfoListEditor->item(3, 1)->text(), "X1      Y1      Z1      ");
        EXPECT_EQ(dlg.InfoListEditor->item(4, 1)->text(), "Noise");
        EXPECT_FALSE(dlg.InfoListEditor->isEnabled());
        ASSERT_EQ(dlg.ComboBoxNorm->count(), 2);
        EXPECT_EQ(dlg.ComboBoxNorm->currentText().toStdString(), weights_.Definitions[17].Name);

        // Choose the other hand-arm definition, and 120 min typed as "0120".
        dlg.ComboBoxNorm->setCurrentIndex(0);
        dlg.CheckBoxA8->setChecked(true);
        dlg.CheckBoxA8Click();
        EXPECT_TRUE(dlg.EditDauer->isEnabled());
        dlg.EditDauer->setText("0120");
        dlg.EditDauerExit();
        EXPECT_EQ(dlg.EditDauer->text(), "120");

        (dlg.*c.click)();
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_EQ(dlg.Finish(dlg.result(), b), c.result);
        if (c.written) {
            EXPECT_EQ(b.WeightConfName, weights_.Definitions[16].Name);
            EXPECT_EQ(b.NormCode, weights_.Definitions[16].NormCode);
            EXPECT_TRUE(b.A8.ExposureEntered);
            EXPECT_DOUBLE_EQ(b.ExposureTime, 7200.0);
            EXPECT_EQ(config_.WeightConfID[1], weights_.Definitions[16].Id);
            EXPECT_EQ(ini_->GetWeightConfID(0), weights_.Definitions[16].Id);
        } else {
            EXPECT_TRUE(b.WeightConfName.empty());
            EXPECT_EQ(b.NormCode, 0);
            EXPECT_EQ(config_.WeightConfID[1], weights_.Definitions[17].Id);
        }
    }
}

// The exposure minutes take whole numbers: a decimal separator, a letter
// or a Greek letter typed there is refused with a word (else "4,8" would
// stand there as 48 unseen); digits go in without one.
TEST_F(InfoDialogs, ExposureMinutesSayWhyATypedKeyIsRefused)
{
    TMeasInfoDlg dlg(*dm_);
    showWithExposure(dlg);
    ASSERT_TRUE(dlg.EditDauer->isEnabled());
    dlg.EditDauer->setFocus();
    dlg.EditDauer->clear();
    const std::string whole = "Nur ganze Zahlen: das Zeichen wird nicht angenommen.";
    const struct {
        QString key;
        const char* shown;
        std::string note;
    } keys[] = {
        {"4", "4", ""}, {",", "4", whole}, {"8", "48", ""}, {".", "48", whole}, {"a", "48", whole}, {"\u0394", "48", whole},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key.toStdString());
        kel::test::HideFieldWords();
        QTest::sendKeyEvent(QTest::Click, dlg.EditDauer, Qt::Key_unknown, k.key, Qt::NoModifier);
        EXPECT_EQ(dlg.EditDauer->text().toStdString(), k.shown);
        EXPECT_EQ(kel::test::ShownFieldWord(), k.note);
    }
    dlg.EditDauerExit();
    EXPECT_EQ(dlg.ExposureMinutes, 48);
    dlg.hide();
}

// Minutes left blank, or with more digits than a number holds, read as no
// number: the minutes before stay and the field says so (before, they
// became 1 in the measurement information and 0 in a file's exposure
// dialog without a word). Below its least (1 in the measurement
// information) the field holds the least and says so.
TEST_F(InfoDialogs, MinutesLeftWithoutANumberKeepTheMinutesBefore)
{
    const std::string noNumber = "Keine Zahl: der Wert davor bleibt stehen.";
    struct Case {
        const char* typed;
        int32_t info;     // the measurement information's minutes after
        int32_t file;     // a file's exposure dialog's minutes after
        std::string infoNote, fileNote;
    };
    const Case cases[] = {
        {"", 90, 90, noNumber, noNumber},
        {"99999999999", 90, 90, noNumber, noNumber},
        {"0", 1, 0, "Nur Zahlen ab 1: es gilt 1.", ""},
        {"000", 1, 0, "Nur Zahlen ab 1: es gilt 1.", ""},
        {"45", 45, 45, "", ""},
    };
    const auto leave = [](QLineEdit* field, const char* typed, const std::function<void()>& exit) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, typed);
        kel::test::HideFieldWords();
        exit();
        return kel::test::ShownFieldWord();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        TMeasInfoDlg dlg(*dm_);
        showWithExposure(dlg);
        dlg.ExposureMinutes = 90;
        dlg.EditDauer->setText("90");
        EXPECT_EQ(leave(dlg.EditDauer, c.typed, [&] { dlg.EditDauerExit(); }), c.infoNote);
        EXPECT_EQ(dlg.ExposureMinutes, c.info);
        EXPECT_EQ(dlg.EditDauer->text().toStdString(), std::to_string(c.info));
        dlg.hide();

        TEditTiForm ti;
        ti.Prepare("m.vmd", 90);
        ti.show();
        EXPECT_EQ(leave(ti.Edit1, c.typed, [&] { ti.Edit1Exit(); }), c.fileNote);
        EXPECT_EQ(ti.Minutes, c.file);
        EXPECT_EQ(ti.Edit1->text().toStdString(), std::to_string(c.file));
        ti.hide();
    }
}

TEST_F(InfoDialogs, FileInfoMemoHoldsTheReport)
{
    dm_->TakeOverDataBlock(*block_);
    TFileInfoForm form(*dm_);
    EXPECT_EQ(form.windowTitle(), "Messdaten-Info");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.FillMemo(*block_);
    std::string expected;
    for (const std::string& line : FileInfoReportLines(*dm_, *block_))
        expected += (expected.empty() ? "" : "\n") + line;
    EXPECT_EQ(form.FileMemo->toPlainText().toStdString(), expected);
    // Filling again replaces the text.
    form.FillMemo(*block_);
    EXPECT_EQ(form.FileMemo->toPlainText().toStdString(), expected);
}

} // namespace
} // namespace kel
