#pragma once

#include "core/repositories/change_stream/domain/change_stream_repository.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

// The application-wide change stream while someone is signed in: registers the entity kinds
// with the backend, evicts changed entries from their caches and hands each event on.
class ChangeStreamConnection : public QObject {
    Q_OBJECT

public:
    static QList<StreamType> applicationStreamTypes();

    ChangeStreamConnection(std::shared_ptr<ChangeStreamRepository> repository, QList<StreamType> types,
                           QObject* parent = nullptr);
    ~ChangeStreamConnection() override;

    void start();
    void stop();
    bool isRunning() const { return m_subscription.has_value(); }
    void setOnEvent(std::function<void(const ChangeEvent&)> onEvent) { m_onEvent = std::move(onEvent); }

private:
    std::shared_ptr<ChangeStreamRepository> m_repository;
    QList<StreamType> m_types;
    ChangeStreamCaches m_caches;
    std::optional<ChangeStreamSubscription> m_subscription;
    std::function<void(const ChangeEvent&)> m_onEvent;
};

} // namespace movra
