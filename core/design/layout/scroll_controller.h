#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractScrollArea;

namespace movra {

// Drives the vertical scroll position of the scroll areas attached to it (its positions).
class ScrollController : public QObject
{
    Q_OBJECT
public:
    explicit ScrollController(QString debugLabel = {}, int initialScrollOffset = 0, bool keepScrollOffset = true,
                              QObject* parent = nullptr);
    ~ScrollController() override;

    const QString& debugLabel() const { return m_debugLabel; }
    int initialScrollOffset() const { return m_initialScrollOffset; }
    bool keepScrollOffset() const { return m_keepScrollOffset; }

    virtual void attach(QAbstractScrollArea* position);
    virtual void detach(QAbstractScrollArea* position);
    QList<QAbstractScrollArea*> positions() const;
    bool hasClients() const { return !positions().isEmpty(); }

    // The offset of the first position (the initial offset when there is none).
    int offset() const;
    void jumpTo(int offset);

protected:
    QList<QPointer<QAbstractScrollArea>> m_positions;

private:
    QString m_debugLabel;
    int m_initialScrollOffset;
    bool m_keepScrollOffset;
};

// A controller that serves a parent: every position attached to it is attached to the parent
// too, so the parent scrolls the subordinate's lists. Destroying it detaches its positions
// from the parent and leaves the parent usable.
class SubordinateScrollController : public ScrollController
{
    Q_OBJECT
public:
    explicit SubordinateScrollController(ScrollController* parent);
    ~SubordinateScrollController() override;

    void attach(QAbstractScrollArea* position) override;
    void detach(QAbstractScrollArea* position) override;
    ScrollController* parentController() const { return m_parent; }

private:
    QPointer<ScrollController> m_parent;
};

} // namespace movra
