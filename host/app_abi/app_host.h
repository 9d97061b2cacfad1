/*
 * Wraps the host's C function table in Qt types. Names cross the boundary as UTF-8 and values as
 * JSON text, which ToJson and FromJson convert. The host answers through two static callbacks
 * whose user pointer leads back to C++: a Reply on Invoke's stack, or a handler owned by m_events.
 * The constructor checks nothing, so IsCompatible has to pass first.
 */
#pragma once

// The application's side of the entry point in C++: the view slot, the arguments and the native
// plug-ins' channels.  Header-only, so the application library needs nothing of the host's code.

#include "host/app_abi/movra_app_abi.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// A declaration is enough for the cast in ViewSlot, so this header needs no widget headers.
class QWidget;

namespace movra {

class AppHost
{
public:
    struct Reply
    {
        int status = MOVRA_APP_NOT_IMPLEMENTED;
        QJsonValue value; // the result, or {"error": text} with MOVRA_APP_ERROR
        bool ok() const { return status == MOVRA_APP_OK; }
        // Empty when the value is no object or has no "error" text.
        QString error() const { return value.toObject().value(QLatin1String("error")).toString(); }
    };
    using EventHandler = std::function<void(const QJsonValue& event)>;

    // host must outlive this object (the host keeps it until the shutdown function has run).
    explicit AppHost(const MovraAppHost* host) : m_host(host) {}
    ~AppHost()
    {
        // The host holds raw pointers to the handlers in m_events, so they are unregistered before
        // the map is destroyed.
        for (const auto& [channel, handler] : m_events) {
            m_host->set_event_handler(m_host->host_data, channel.constData(), nullptr, nullptr);
        }
    }
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    static bool IsCompatible(const MovraAppHost* host)
    {
        // The order matters: null is ruled out first, and view_slot is read only once the version
        // and size fit. A larger struct passes, a smaller one does not.
        return host != nullptr && host->abi_version == MOVRA_APP_ABI_VERSION &&
               host->struct_size >= sizeof(MovraAppHost) && host->view_slot != nullptr;
    }

    QWidget* ViewSlot() const { return static_cast<QWidget*>(m_host->view_slot); }

    QStringList Arguments() const
    {
        QStringList arguments;
        for (int i = 0; i < m_host->argument_count; ++i) {
            arguments.append(QString::fromUtf8(m_host->arguments[i]));
        }
        return arguments;
    }

    Reply Invoke(const QString& channel, const QString& method, const QJsonValue& arguments = {}) const
    {
        Reply reply;
        const QByteArray channelName = channel.toUtf8();
        const QByteArray methodName = method.toUtf8();
        const QByteArray json = ToJson(arguments);
        // The named byte arrays keep the passed pointers valid during the call. KeepReply writes
        // into the local reply, so it may run only before invoke_method returns; if it does not
        // run, the value stays null.
        const int status = m_host->invoke_method(m_host->host_data, channelName.constData(), methodName.constData(),
                                                 json.constData(), &AppHost::KeepReply, &reply);
        reply.status = status;
        return reply;
    }

    // Receives the channel's events until replaced, cleared (empty handler) or this object goes.
    void SetEventHandler(const QString& channel, EventHandler handler)
    {
        const QByteArray name = channel.toUtf8();
        if (!handler) {
            m_events.erase(name);
            m_host->set_event_handler(m_host->host_data, name.constData(), nullptr, nullptr);
            return;
        }
        // The host receives the handler's heap address, which stays the same when other channels
        // are added. A replacement has a new address and is registered again.
        auto& slot = m_events[name];
        slot = std::make_unique<EventHandler>(std::move(handler));
        m_host->set_event_handler(m_host->host_data, name.constData(), &AppHost::DeliverEvent, slot.get());
    }

private:
    static QByteArray ToJson(const QJsonValue& value)
    {
        // QJsonDocument takes only an array or object at the top, so the value is wrapped and the
        // brackets cut off: "a" becomes ["a"], 5 bytes, and mid(1, 3) gives "a" with its quotes.
        // Compact matters, as indented output adds line breaks.
        const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return text.mid(1, text.size() - 2);
    }

    static QJsonValue FromJson(const char* json, size_t length)
    {
        // The same wrapping in reverse: 42 is parsed as [42]. Malformed text gives a null value,
        // empty text an undefined one.
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray("[") + QByteArray(json, static_cast<qsizetype>(length)) + QByteArray("]"));
        return document.isArray() ? document.array().at(0) : QJsonValue();
    }

    static void KeepReply(void* user, int, const char* json, size_t length)
    {
        static_cast<Reply*>(user)->value = FromJson(json, length);
    }

    static void DeliverEvent(void* user, const char*, const char* json, size_t length)
    {
        (*static_cast<EventHandler*>(user))(FromJson(json, length));
    }

    const MovraAppHost* m_host;
    std::map<QByteArray, std::unique_ptr<EventHandler>> m_events;
};

} // namespace movra
