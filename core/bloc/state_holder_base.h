#pragma once

#include <QObject>
#include <QString>

namespace movra {

// The non-template part of every state holder, so that holders can be owned, found
// and observed as QObjects.
class StateHolderBase : public QObject
{
    Q_OBJECT
public:
    explicit StateHolderBase(QObject* parent = nullptr);
    ~StateHolderBase() override;

    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    // After every applied state change, once all subscribers have been told.
    void stateChanged();
    void closed();

protected:
    // Returns false when the holder was already closed.
    bool markClosed();

private:
    bool m_closed = false;
};

} // namespace movra
