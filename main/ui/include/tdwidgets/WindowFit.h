#pragma once
// Every top-level window of the program is sized from its texts and kept on
// its screen (the rule is tdview/WindowFit.h): when it is shown, and when its
// caption changes while it is shown. Item views get rows with room for the
// dots and rings above capital letters.

#include "tdview/WindowFit.h"

#include <QObject>
#include <QProxyStyle>

class QWidget;

namespace kel {

// The caption of window as the frame draws it: bold, at TitleFontScale times
// the window's font.
int CaptionWidthInTitleFont(const QWidget& window);

// Applies FitWindow to window (a top-level widget that is not maximised).
void FitWindowToCaptionAndScreen(QWidget& window);
// Only the caption's part of it: widens window when its caption needs more.
void WidenWindowToCaption(QWidget& window);
// A message box after it sized itself: widened for its caption about its
// centre and kept on its screen, also when it sizes itself again.
void FitShownMessageBox(QWidget& window);

// Installed on the application: applies the rule to each window shown.
// Menus, tool tips and other frameless windows are left alone.
class TWindowFitter : public QObject {
    Q_OBJECT
public:
    explicit TWindowFitter(QObject* parent = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The program's style: that of the platform, with item-view rows tall
// enough for accents above capitals ("Ö" of "ÖNORM"), which a row of the
// font's own height clips.
class TProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

// The height an item-view row needs for one line of text in font.
int ItemRowHeightFor(const QFont& font);

} // namespace kel
