#pragma once

#include <QObject>

namespace movra {

// A plain "something changed" notifier.
class ChangeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

// The router's refresh notifier. Nothing notifies it today: the root element
// refreshes the router itself.
class RouterRefreshListenable : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};

} // namespace movra
