#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace movra {

class UpdateChecker;

// Offers a newer version once per run in the application's message box: "Update now" opens the
// download and keeps the box open; "Cancel" ignores the version and "Remind me later" postpones
// it (both only when the update is not mandatory, both end the loading page's wait). A box
// closed without an action counts as "later" for an optional update; a mandatory one is
// offered again, so the loading page never waits without a dialog.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    UpdateCheck(UpdateChecker& checker, QWidget* host, std::function<void()> onIgnore, std::function<void()> onLater,
                QObject* parent = nullptr);

    // Starts the checker (once).
    void start();
    bool offerMade() const { return m_offerMade; }

private:
    void evaluate();
    void showTheDialog();

    UpdateChecker& m_checker;
    QPointer<QWidget> m_host;
    std::function<void()> m_onIgnore;
    std::function<void()> m_onLater;
    bool m_started = false;
    bool m_offerMade = false;
};

} // namespace movra
