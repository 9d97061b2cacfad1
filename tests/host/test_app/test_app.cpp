// A small application library for the host's tests.  It records what it sees in the file named
// by MOVRA_TEST_APP_MARKER, one line per fact, and closes the window once it has been shown.
#include "host/app_abi/movra_app_abi.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace {

const MovraAppHost* g_host = nullptr;

void Mark(const QByteArray& line)
{
    const QByteArray path = qgetenv("MOVRA_TEST_APP_MARKER");
    if (path.isEmpty()) {
        return;
    }
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::Append)) {
        file.write(line + '\n');
    }
}

void KeepReply(void* user, int status, const char* json, size_t length)
{
    *static_cast<QByteArray*>(user) = QByteArray::number(status) + ' ' + QByteArray(json, static_cast<qsizetype>(length));
}

QByteArray Invoke(const char* channel, const char* method, const char* arguments)
{
    QByteArray reply;
    const int status = g_host->invoke_method(g_host->host_data, channel, method, arguments, &KeepReply, &reply);
    return reply.isEmpty() ? QByteArray::number(status) : reply;
}

class ShowWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            QWidget* window = static_cast<QWidget*>(watched)->window();
            Mark("shown [" + window->windowTitle().toUtf8() + "] visible=" + QByteArray::number(window->isVisible())
                 + " frameless=" + QByteArray::number((window->windowFlags() & Qt::FramelessWindowHint) != 0)
                 + " dark=" + QByteArray::number(window->property("movraDarkTitleBar").toBool()));
            Mark("window_manager.isVisible " + Invoke("movra/window_manager", "isVisible", nullptr));
            Mark("window_manager.setFullScreen " + Invoke("movra/window_manager", "setFullScreen", "{}"));
            Mark("window_chrome.hasCustomFrame " + Invoke("movra/window_chrome", "hasCustomFrame", "null"));
            Mark("unknown " + Invoke("movra/nothing", "x", nullptr));
            // Close like a user would; the host must release us and end with code 0.
            QTimer::singleShot(0, window, [window] { window->close(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool shown_ = false;
};

} // namespace

extern "C" MOVRA_APP_EXPORT int movra_app_main(const MovraAppHost* host)
{
    g_host = host;
    Mark("entry abi=" + QByteArray::number(host->abi_version));
    for (int i = 0; i < host->argument_count; ++i) {
        Mark("arg:" + QByteArray(host->arguments[i]));
    }
#ifdef MOVRA_TEST_APP_NO_VIEW
    return MOVRA_APP_OK; // leaves the slot empty
#else
    auto* slot = static_cast<QWidget*>(host->view_slot);
    auto* layout = new QVBoxLayout(slot);
    layout->addWidget(new QLabel(QStringLiteral("test application"), slot));
    slot->installEventFilter(new ShowWatcher(slot));
    return MOVRA_APP_OK;
#endif
}

extern "C" MOVRA_APP_EXPORT void movra_app_shutdown()
{
    Mark("shutdown");
}

// For in-process tests: the host structure the entry point received last.
extern "C" MOVRA_APP_EXPORT const MovraAppHost* movra_test_app_host()
{
    return g_host;
}
