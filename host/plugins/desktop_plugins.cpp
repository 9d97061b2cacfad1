// The plug-ins that give the application desktop facilities: file drops, screens and addresses.
#include "host/plugins/native_plugins.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDropEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QMimeData>
#include <QObject>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace movra::host {

namespace {

// Missing data and data without local files both give an empty array, which the filter takes as
// "not for us". In a mixed drag the web addresses are left out and the files remain.
QJsonArray LocalFiles(const QMimeData* mime)
{
    QJsonArray files;
    if (mime == nullptr || !mime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    return files;
}

// Accepts drags that carry local files and reports each drop on the file-drop channel.
class FileDropFilter final : public QObject
{
public:
    // The parent owns the filter, while the registrar is only borrowed and must outlive it.
    FileDropFilter(PluginRegistrar* registrar, QObject* parent) : QObject(parent), m_registrar(registrar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types. The
            // enter event has to be accepted, or Qt sends the widget no moves and no drop.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!LocalFiles(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
            // Returning false leaves the event to the view's own handling.
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QJsonArray files = LocalFiles(drop->mimeData());
            if (files.isEmpty()) {
                return false;
            }
            drop->acceptProposedAction();
            // The position is relative to the watched widget, not to the screen.
            const QPointF position = drop->position();
            m_registrar->SendEvent(QString::fromUtf16(kFileDropChannel),
                                   QJsonObject{{QStringLiteral("type"), QStringLiteral("drop")},
                                               {QStringLiteral("files"), files},
                                               {QStringLiteral("x"), position.x()},
                                               {QStringLiteral("y"), position.y()}});
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    PluginRegistrar* m_registrar;
};

// The screen must not be null. Its name doubles as the id. Sizes are in device-independent pixels,
// so 1920 x 1080 with a scale factor of 2 covers 3840 x 2160 physical pixels. The visible area
// leaves out space reserved by the desktop: a 30-pixel panel along the top of that screen, placed
// at the origin, gives dy 30 and height 1050.
QJsonObject DisplayOf(const QScreen* screen)
{
    const QRect geometry = screen->geometry();
    const QRect available = screen->availableGeometry();
    return QJsonObject{
        {QStringLiteral("id"), screen->name()},
        {QStringLiteral("name"), screen->name()},
        {QStringLiteral("size"),
         QJsonObject{{QStringLiteral("width"), geometry.width()}, {QStringLiteral("height"), geometry.height()}}},
        {QStringLiteral("visiblePosition"),
         QJsonObject{{QStringLiteral("dx"), available.x()}, {QStringLiteral("dy"), available.y()}}},
        {QStringLiteral("visibleSize"),
         QJsonObject{{QStringLiteral("width"), available.width()}, {QStringLiteral("height"), available.height()}}},
        {QStringLiteral("scaleFactor"), screen->devicePixelRatio()},
    };
}

} // namespace

void RegisterFileDropPlugin(PluginRegistrar* registrar)
{
    // Without a view there is nothing to drop on, so the channel simply never sends an event.
    QWidget* view = registrar->View();
    if (view == nullptr) {
        return;
    }
    // Qt delivers drag and drop events only to widgets that accept drops, so the filter would see
    // none without this.
    view->setAcceptDrops(true);
    // The filter is a child of the view, so it goes with the view before the registrar does.
    view->installEventFilter(new FileDropFilter(registrar, view));
}

// The handler captures nothing and asks Qt anew on each call, so screens added or removed later
// show up without registering again.
void RegisterScreenInfoPlugin(PluginRegistrar* registrar)
{
    registrar->SetMethodHandler(
        QString::fromUtf16(kScreenInfoChannel), [](const QString& method, const QJsonValue&) -> MethodResult {
            if (method == QLatin1String("getPrimaryDisplay")) {
                const QScreen* primary = QGuiApplication::primaryScreen();
                if (primary == nullptr) {
                    return MethodResult::Failure(QStringLiteral("There is no screen."));
                }
                return MethodResult::Success(DisplayOf(primary));
            }
            if (method == QLatin1String("getAllDisplays")) {
                // No screens gives an empty list here, whereas getPrimaryDisplay reports an error
                // because it has nothing to describe.
                QJsonArray displays;
                for (const QScreen* screen : QGuiApplication::screens()) {
                    displays.append(DisplayOf(screen));
                }
                return MethodResult::Success(QJsonObject{{QStringLiteral("displays"), displays}});
            }
            if (method == QLatin1String("getCursorScreenPoint")) {
                // The point is in desktop coordinates, the same space as visiblePosition, so the
                // two can be compared directly.
                const QPoint point = QCursor::pos();
                return MethodResult::Success(
                    QJsonObject{{QStringLiteral("dx"), point.x()}, {QStringLiteral("dy"), point.y()}});
            }
            return MethodResult::NotImplemented();
        });
}

bool IsLaunchableUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

void RegisterUrlLauncherPlugin(PluginRegistrar* registrar)
{
    registrar->SetMethodHandler(QString::fromUtf16(kUrlLauncherChannel),
                                [](const QString& method, const QJsonValue& arguments) -> MethodResult {
                                    if (method != QLatin1String("canLaunch") && method != QLatin1String("launch")) {
                                        return MethodResult::NotImplemented();
                                    }
                                    // toObject gives an empty object when the arguments are of
                                    // another type, so the string test below covers wrong
                                    // arguments, a missing entry and a non-string one.
                                    const QJsonValue url = arguments.toObject().value(QLatin1String("url"));
                                    if (!url.isString()) {
                                        return MethodResult::Failure(QStringLiteral("The address is missing."));
                                    }
                                    const bool launchable = IsLaunchableUrl(url.toString());
                                    // Both methods share the check, so launch opens nothing that
                                    // canLaunch would deny. A refused address is a successful call
                                    // with the answer false; errors are kept for a missing
                                    // address.
                                    if (method == QLatin1String("canLaunch") || !launchable) {
                                        return MethodResult::Success(launchable);
                                    }
                                    // The text is parsed in the same strict mode as in the check,
                                    // so the address opened is the one that was checked. The
                                    // answer is whatever openUrl reports.
                                    return MethodResult::Success(
                                        QDesktopServices::openUrl(QUrl(url.toString(), QUrl::StrictMode)));
                                });
}

} // namespace movra::host
