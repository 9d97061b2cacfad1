// A small application library for the host's tests.  It records what it sees in the file named
// by MOVRA_TEST_APP_MARKER, one line per fact, and closes the window once it has been shown.
#include "host/app_abi/app_host.h"
#include "host/app_abi/movra_app_abi.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <memory>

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

std::unique_ptr<movra::AppHost> g_app;

// "<status>" or "<status> <reply as JSON>".
QByteArray Invoke(const char* channel, const char* method, const QJsonValue& arguments = {})
{
    const movra::AppHost::Reply reply = g_app->Invoke(QString::fromUtf8(channel), QString::fromUtf8(method), arguments);
    QByteArray text = QByteArray::number(reply.status);
    if (reply.status == MOVRA_APP_OK || reply.status == MOVRA_APP_ERROR) {
        const QByteArray json = QJsonDocument(QJsonArray{reply.value}).toJson(QJsonDocument::Compact);
        text += ' ' + json.mid(1, json.size() - 2);
    }
    return text;
}

class ShowWatcher final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            QWidget* window = static_cast<QWidget*>(watched)->window();
            Mark("shown [" + window->windowTitle().toUtf8() + "] visible=" + QByteArray::number(window->isVisible()) +
                 " frameless=" + QByteArray::number((window->windowFlags() & Qt::FramelessWindowHint) != 0) +
                 " dark=" + QByteArray::number(window->property("movraDarkTitleBar").toBool()));
            Mark("window_manager.isVisible " + Invoke("movra/window_manager", "isVisible"));
            Mark("window_manager.setFullScreen " + Invoke("movra/window_manager", "setFullScreen", QJsonObject{}));
            Mark("window_chrome.hasCustomFrame " + Invoke("movra/window_chrome", "hasCustomFrame"));
            Mark("unknown " + Invoke("movra/nothing", "x"));
            // Close like a user would; the host must release us and end with code 0.
            QTimer::singleShot(0, window, [window] { window->close(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_shown = false;
};

} // namespace

extern "C" MOVRA_APP_EXPORT int movra_app_main(const MovraAppHost* host)
{
    if (!movra::AppHost::IsCompatible(host)) {
        return MOVRA_APP_ERROR;
    }
    g_host = host;
    g_app = std::make_unique<movra::AppHost>(host);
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
    g_app.reset();
    Mark("shutdown");
}

// For in-process tests: the host structure the entry point received last.
extern "C" MOVRA_APP_EXPORT const MovraAppHost* movra_test_app_host()
{
    return g_host;
}
