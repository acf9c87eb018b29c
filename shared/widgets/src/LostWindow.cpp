#include "kelwidgets/LostWindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QWindow>
#include <QWidget>

#include <cstring>

namespace kel {

namespace {

constexpr uint8_t kDestroyNotify = 17;
constexpr uint8_t kSentByAnotherClient = 0x80; // set on events sent with SendEvent
constexpr std::size_t kWindowOffset = 8;

// The window an X11 DestroyNotify names, or 0 for any other event. The
// event comes from the platform in the machine's own byte order.
uint32_t destroyedWindow(const QByteArray& eventType, const void* message)
{
    if (eventType != "xcb_generic_event_t" || message == nullptr)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(message);
    if ((bytes[0] & ~kSentByAnotherClient) != kDestroyNotify)
        return 0;
    uint32_t window = 0;
    std::memcpy(&window, bytes + kWindowOffset, sizeof window);
    return window;
}

// The native window the widget is shown in now. A widget's own id can
// still name a native window the toolkit replaced (a change of window
// flags makes a new one), so the id is asked of its platform window.
uint32_t nativeWindow(const QWidget& w)
{
    const QWindow* window = w.windowHandle();
    if (window == nullptr || window->handle() == nullptr)
        return 0;
    return static_cast<uint32_t>(window->winId());
}

void closeLost(const QPointer<QWidget>& lost)
{
    if (lost.isNull() || !lost->isVisible())
        return;
    lost->close();
    if (!lost.isNull() && lost->isVisible())
        lost->hide();
}

class TLostWindowClose : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TLostWindowClose(QObject& owner) : QObject(&owner)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TLostWindowClose() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const uint32_t window = destroyedWindow(eventType, message);
        if (window == 0)
            return false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || nativeWindow(*w) != window)
                continue;
            // Not from inside the platform's event delivery: closing may
            // run a window's own handling (a question, the end of a modal
            // loop).
            QMetaObject::invokeMethod(this, [lost = QPointer<QWidget>(w)] { closeLost(lost); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

void CloseWindowsDestroyedElsewhere(QObject& owner)
{
    if (QCoreApplication::instance() != nullptr)
        new TLostWindowClose(owner);
}

} // namespace kel
