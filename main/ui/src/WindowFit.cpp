#include "tdwidgets/WindowFit.h"

#include "tdwidgets/FileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVariant>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

TWindowRect rectOf(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Where a window's frame stood when it was last hidden.
constexpr const char* kFramePlace = "kelFramePlace";

bool isFramedWindow(const QWidget& w)
{
    if (!w.isWindow() || w.windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    const Qt::WindowType type = w.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

} // namespace

int CaptionWidthInTitleFont(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * TitleFontScale);
    else
        font.setPixelSize(static_cast<int>(std::ceil(font.pixelSize() * TitleFontScale)));
    return QFontMetrics(font).horizontalAdvance(window.windowTitle());
}

namespace {

TWindowFitInput measure(const QWidget& window, const QScreen& screen)
{
    TWindowFitInput in;
    in.CaptionWidth = CaptionWidthInTitleFont(window);
    in.LineHeight = window.fontMetrics().height();
    in.Window = rectOf(window.geometry());
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
    in.MinimumWidth = minimum.width();
    in.MinimumHeight = minimum.height();
    in.Screen = rectOf(screen.availableGeometry());
    // A dialog that nobody moved is centred over its owner by Qt when it
    // is shown, within the screen.
    in.ToolkitPlacesIt = !window.testAttribute(Qt::WA_Moved);
    return in;
}

void widenTo(QWidget& window, int width)
{
    // A window of fixed width still widens for its caption.
    if (window.maximumWidth() < width)
        window.setMaximumWidth(width);
}

} // namespace

void FitWindowToCaptionAndScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const TWindowFitInput in = measure(window, *screen);
    const TWindowRect out = FitWindow(in);
    if (out.Width == in.Window.Width && out.Height == in.Window.Height && out.X == in.Window.X &&
        out.Y == in.Window.Y)
        return;
    widenTo(window, out.Width);
    if (in.ToolkitPlacesIt)
        window.resize(out.Width, out.Height);
    else
        window.setGeometry(out.X, out.Y, out.Width, out.Height);
}

void FitShownMessageBox(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    TWindowFitInput in = measure(window, *screen);
    const int width = FitWindow(in).Width;
    if (width <= in.Window.Width)
        return;
    // Qt sizes the box anew from its texts each time it lays itself out
    // (after the show, on a layout request), fixing its size to what its
    // label needs or its own guess at the caption's room, whichever is
    // wider. The label asks for the room itself, so that the box keeps it.
    if (auto* label = window.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); label != nullptr)
        label->setMinimumWidth(label->width() + width - in.Window.Width);
    // Widened about its centre, where Qt placed it, and kept on the screen.
    in.Window.X -= (width - in.Window.Width) / 2;
    in.Window.Width = width;
    in.ToolkitPlacesIt = false;
    const TWindowRect out = FitWindow(in);
    widenTo(window, out.Width);
    window.setMinimumWidth(out.Width);
    window.setGeometry(out.X, out.Y, out.Width, out.Height);
}

void WidenWindowToCaption(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const TWindowFitInput in = measure(window, *screen);
    const int width = FitWindow(in).Width;
    if (width > in.Window.Width) {
        widenTo(window, width);
        window.resize(width, window.height());
    }
}

TWindowFitter::TWindowFitter(QObject* parent) : QObject(parent) {}

bool TWindowFitter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A message box sizes itself from its texts in its own show handler,
    // after the Show event, and leaves its caption out (Qt's question
    // before a file is replaced takes the file dialog's long caption).
    if (type == QEvent::ShowToParent && watched->isWidgetType()) {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box != nullptr && box->isWindow())
            FitShownMessageBox(*box);
    }
    // A window shown again goes where its frame was. Qt by itself places it
    // by the old frame position taken as the client's, so under a window
    // manager that adds a frame every dialog reopened lower and further
    // right by its frame's offset.
    if (type == QEvent::Hide && watched->isWidgetType() && !event->spontaneous()) {
        auto* w = static_cast<QWidget*>(watched);
        if (isFramedWindow(*w) && w->testAttribute(Qt::WA_WState_Created))
            w->setProperty(kFramePlace, w->frameGeometry().topLeft());
    }
    if (type == QEvent::Show && watched->isWidgetType() && !event->spontaneous()) {
        auto* w = static_cast<QWidget*>(watched);
        const QVariant place = w->property(kFramePlace);
        // Only where nothing placed it anew since (the progress window
        // centres itself on the main window each run).
        if (isFramedWindow(*w) && place.isValid() && w->pos() == place.toPoint() &&
            !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            w->move(place.toPoint());
    }
    if ((type == QEvent::Show || type == QEvent::WindowTitleChange) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (isFramedWindow(*w) && (type == QEvent::Show || w->isVisible()) && !event->spontaneous()) {
            // Also the file dialogs that Qt makes for a static call.
            if (auto* files = qobject_cast<QFileDialog*>(w); files != nullptr && type == QEvent::Show)
                SetUpFileList(*files);
            // A new caption only widens: the size the user gave stays.
            if (type == QEvent::Show)
                FitWindowToCaptionAndScreen(*w);
            else
                WidenWindowToCaption(*w);
        }
    }
    return QObject::eventFilter(watched, event);
}

int ItemRowHeightFor(const QFont& font)
{
    const QFontMetrics metrics(font);
    // How far accents of capitals reach above the font's ascent: a row
    // centres one line of the font's height, so it needs that room twice.
    const int top = metrics.boundingRect(QStringLiteral("ÄÖÜÅÉÂ")).top();
    const int overshoot = std::max(0, -top - metrics.ascent());
    return metrics.height() + 2 * overshoot + 2;
}

QSize TProgramStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ItemViewItem && option != nullptr) {
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (item != nullptr && item->features.testFlag(QStyleOptionViewItem::HasDisplay))
            s.setHeight(std::max(s.height(), ItemRowHeightFor(item->font)));
    }
    return s;
}

} // namespace kel
