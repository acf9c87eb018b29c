/*
 * Checks that showMessageDialog turns a kind and a button mask into the buttons, icon and caption
 * of a QMessageBox, and turns the answer back into a modal result. It also checks parts of
 * TMainFrame: its error box hook, the evaluation menus, the diagnostic status panel and the A8
 * setting. A Presser is handed in by std::ref as the function that runs the box, so it clicks or
 * closes from inside exec and keeps what the box showed for the assertions.
 */
#include "tdwidgets/MainFrame.h"
#include "tdwidgets/MessageBox.h"

#include "tddata/Utility.h"

#include "support/ErrorCode.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using SB = QMessageBox::StandardButton;

// Presses `press` once the box runs, or closes it with the window's close
// button when press is NoButton; records what the box showed.
struct Presser {
    explicit Presser(SB p) : press(p) {}

    SB press;
    QMessageBox::StandardButtons shownButtons;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString shownTitle, shownText;

    int operator()(QMessageBox& box)
    {
        shownButtons = box.standardButtons();
        shownIcon = box.icon();
        shownTitle = box.windowTitle();
        shownText = box.text();
        // The zero timer fires only once exec's event loop runs, so the click lands in the running
        // box and makes exec return; with the box as context, the timer is dropped if the box is
        // gone first.
        QTimer::singleShot(0, &box, [&box, this] {
            if (press == SB::NoButton)
                box.close();
            else
                box.button(press)->click();
        });
        // exec's return value is what showMessageDialog converts; a plain close is expected to
        // come out as mrCancel.
        return box.exec();
    }
};

struct BoxCase {
    const char* name;
    uint8_t kind;
    uint16_t buttons;
    QMessageBox::StandardButtons shown;
    QMessageBox::Icon icon;
    const char* title;
    SB press;
    int result;
};

// In the second case Yes without No is shown as Ok, and pressing Ok yields mrOk; both closed cases
// expect mrCancel, like a Cancel press.
const BoxCase kBoxCases[] = {
    {"no buttons, plain kind", 4, 0, SB::Ok, QMessageBox::NoIcon, "", SB::Ok, kel::mrOk},
    {"yes+cancel gives OK/Cancel", kel::mkConfirmation, kel::mbYes | kel::mbCancel, SB::Ok | SB::Cancel,
     QMessageBox::Question, "Best\xC3\xA4tigung", SB::Ok, kel::mrOk},
    {"retry", kel::mkWarning, kel::mbCancel | kel::mbRetry, SB::Retry | SB::Cancel, QMessageBox::Warning, "Warnung",
     SB::Retry, kel::mrRetry},
    {"retry box cancelled", kel::mkWarning, kel::mbCancel | kel::mbRetry, SB::Retry | SB::Cancel,
     QMessageBox::Warning, "Warnung", SB::Cancel, kel::mrCancel},
    {"no", kel::mkError, kel::mbYes | kel::mbNo | kel::mbCancel, SB::Yes | SB::No | SB::Cancel,
     QMessageBox::Critical, "Fehler", SB::No, kel::mrNo},
    {"yes", kel::mkInformation, kel::mbYes | kel::mbNo, SB::Yes | SB::No, QMessageBox::Information, "Information",
     SB::Yes, kel::mrYes},
    {"closed yes/no/cancel", kel::mkConfirmation, kel::mbYes | kel::mbNo | kel::mbCancel,
     SB::Yes | SB::No | SB::Cancel, QMessageBox::Question, "Best\xC3\xA4tigung", SB::NoButton, kel::mrCancel},
    {"ok/cancel closed", kel::mkWarning, kel::mbOK | kel::mbCancel, SB::Ok | SB::Cancel, QMessageBox::Warning,
     "Warnung", SB::NoButton, kel::mrCancel},
};

TEST(MessageBox, ButtonsIconsCaptionsAndResults)
{
    for (const auto& c : kBoxCases) {
        SCOPED_TRACE(c.name);
        Presser presser(c.press);
        // std::ref passes the Presser itself, not a copy, so the fields it records can be read
        // below.
        const int result = kel::showMessageDialog(nullptr, kel::langTable(), "Text", c.kind, c.buttons,
                                                  std::ref(presser));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(presser.shownButtons, c.shown);
        EXPECT_EQ(presser.shownIcon, c.icon);
        EXPECT_EQ(presser.shownTitle, QString::fromUtf8(c.title));
    }
}

TEST(MessageBox, UnknownAnswersBecomeCancel)
{
    EXPECT_EQ(kel::modalResultOfButton(SB::Ok), kel::mrOk);
    EXPECT_EQ(kel::modalResultOfButton(SB::Abort), kel::mrAbort);
    EXPECT_EQ(kel::modalResultOfButton(SB::Ignore), kel::mrIgnore);
    EXPECT_EQ(kel::modalResultOfButton(SB::Save), kel::mrCancel);
    // Save has no modal result of its own and -1 is no button; both are expected to fall back to
    // mrCancel, as is a runner that returns 0.
    EXPECT_EQ(kel::modalResultOfButton(-1), kel::mrCancel);
    const int failed = kel::showMessageDialog(nullptr, kel::langTable(), "x", 0, kel::mbOK,
                                              [](QMessageBox&) { return 0; });
    EXPECT_EQ(failed, kel::mrCancel);
}

TEST(MainFrame, ErrorBoxIsAnErrorWithOkOnly)
{
    // The first argument is the diagnostic mode and the second the A8 index, as the tests below
    // use them.
    kel::TMainFrame frame(false, 2);
    Presser presser(SB::Ok);
    // Error boxes go through MessageBoxAsk, so replacing it lets the test see the box without a
    // user.
    frame.MessageBoxAsk = std::ref(presser);
    const kel::TUtility utility(kel::langTable(), &frame);
    utility.ShowErrorMsg("Speichern <fehlgeschlagen>", kel::errFileWrite, "/data/a.mfl");
    EXPECT_EQ(presser.shownTitle, "Fehler");
    EXPECT_EQ(presser.shownIcon, QMessageBox::Critical);
    EXPECT_EQ(presser.shownButtons, SB::Ok);
    // Expected: the message, two spaces, the error's text in parentheses, a newline and the file
    // name; the angle brackets stay as typed.
    EXPECT_EQ(presser.shownText, "Speichern <fehlgeschlagen>  (Fehler bei Datei-Schreiben)\n/data/a.mfl");
}

TEST(MainFrame, EvaluationMenusStartDisabledAndSwitchTogether)
{
    kel::TMainFrame frame(false, 2);
    EXPECT_EQ(frame.Auswerten1->title(), "Auswertung");
    EXPECT_EQ(frame.Cursorgrafik1->text(), "Cursor-Grafik");
    EXPECT_FALSE(frame.Auswerten1->menuAction()->isEnabled());
    EXPECT_FALSE(frame.Cursorgrafik1->isEnabled());
    // One call switches the Auswerten1 menu and the Cursorgrafik1 action together.
    frame.EnableEvaluationMenus();
    EXPECT_TRUE(frame.Auswerten1->menuAction()->isEnabled());
    EXPECT_TRUE(frame.Cursorgrafik1->isEnabled());
    frame.DisableEvaluationMenus();
    EXPECT_FALSE(frame.Auswerten1->menuAction()->isEnabled());
    EXPECT_FALSE(frame.Cursorgrafik1->isEnabled());
}

TEST(MainFrame, DiagnosticStepsOnlyInDiagnosticMode)
{
    kel::TMainFrame quiet(false, 2);
    quiet.StatusPanels[2]->setText("Bereit");
    quiet.ShowDiagnosticStep(3, 7);
    // Outside diagnostic mode the step leaves the panel text as it was.
    EXPECT_EQ(quiet.StatusPanels[2]->text(), "Bereit");

    kel::TMainFrame diagnostic(true, 2);
    diagnostic.ShowDiagnosticStep(3, 7);
    EXPECT_EQ(diagnostic.StatusPanels[2]->text(), "3 / 7");
    EXPECT_TRUE(diagnostic.DiagnosticMode());
}

TEST(MainFrame, A8RegulationFromTheSetting)
{
    EXPECT_EQ(kel::TMainFrame(false, 4).A8NormIndex(), 4);
    // An index of 7 at construction is expected to come out as 2, while SetA8NormIndex(5) is
    // expected to leave the index at 0.
    EXPECT_EQ(kel::TMainFrame(false, 7).A8NormIndex(), 2);
    kel::TMainFrame frame(false, 0);
    frame.SetA8NormIndex(5);
    EXPECT_EQ(frame.A8NormIndex(), 0);
    frame.SetA8NormIndex(3);
    EXPECT_EQ(frame.A8NormIndex(), 3);
}

} // namespace
