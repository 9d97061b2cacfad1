/*
 * Turns the checker's signal into a message box, and the box's result into one of two callbacks.
 * Starting only sets the checker going; its signal leads to an evaluation that lets a single offer
 * through and queues the dialog. When the box finishes, the version is ignored or postponed, or a
 * mandatory offer is shown again. The host is held weakly, and no box opens once it is gone.
 */
#include "pelvora/update_check/update_check.h"

#include "core/design/dialogs/movra_message_box.h"
#include "kivo_localization/l10n.h"
#include "pelvora/update_check/update_checker.h"

#include <QTimer>

namespace movra {

namespace {

QString text(QString (L10nInternal::*getter)() const noexcept, const char* english)
{
    if (const L10nInternal* catalogue = L10n::currentOrNull()) {
        return (catalogue->*getter)();
    }
    return QString::fromUtf8(english);
}

// The values start at 1 because 0 stands for a box closed without an action.
enum class Outcome { ignore = 1, later = 2 };

} // namespace

UpdateCheck::UpdateCheck(UpdateChecker& checker, QWidget* host, std::function<void()> onIgnore,
                         std::function<void()> onLater, QObject* parent)
    : QObject(parent)
    , m_checker(checker)
    , m_host(host)
    , m_onIgnore(std::move(onIgnore))
    , m_onLater(std::move(onLater))
{
    // Connected before start can be called, since a feed that answers at once emits within that
    // call.
    connect(&m_checker, &UpdateChecker::releaseChanged, this, [this] { evaluate(); });
}

void UpdateCheck::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_checker.start();
}

void UpdateCheck::evaluate()
{
    // A signal with nothing to display leaves the offer open for a later one.
    if (m_offerMade || !m_checker.release() || !m_checker.shouldDisplayUpdate()) {
        return;
    }
    // Set before the dialog is queued, so a second signal in between can't queue another.
    m_offerMade = true;
    QTimer::singleShot(0, this, [this] { showTheDialog(); });
}

void UpdateCheck::showTheDialog()
{
    if (!m_host) {
        return;
    }
    // Read once, so the buttons and the finish handler judge by the same value.
    const bool mandatory = m_checker.isMandatory();
    const QString body = m_checker.body();
    const QString title = text(&L10nInternal::update_check_title, "New version available");
    UpdateChecker* checker = &m_checker;
    MovraBottomButtonBarAction update(text(&L10nInternal::update_check_button_update, "Update now"),
                                      [checker] { checker->openDownload(); });
    std::optional<MovraBottomButtonBarAction> cancel;
    std::optional<MovraBottomButtonBarAction> later;
    // Both actions stay empty for a mandatory update, leaving only the download button.
    if (!mandatory) {
        cancel = popAction(text(&L10nInternal::lab_device_delete_dialog_abort_button, "Cancel"),
                           static_cast<int>(Outcome::ignore));
        later = popAction(text(&L10nInternal::update_check_button_later, "Remind me later"),
                          static_cast<int>(Outcome::later));
    }
    DialogRouteOptions options;
    options.barrierDismissible = false;
    DialogRoute* route = showMovraDialog(
        m_host,
        [=](QWidget* parent) {
            auto* box = new MovraMessageBox(title, body, MessageBoxStyle::standard, update, cancel, later, parent);
            box->setObjectName(QStringLiteral("updateCheckDialog"));
            return box;
        },
        options);
    if (route == nullptr) {
        return;
    }
    QPointer<UpdateCheck> self(this);
    connect(route, &DialogRoute::finished, this, [self, mandatory](const QVariant& result) {
        if (!self) {
            return;
        }
        const int outcome = result.isValid() ? result.toInt() : 0;
        if (outcome == static_cast<int>(Outcome::ignore)) {
            // The version is recorded first, so it is already ignored when the callback carries
            // on.
            self->m_checker.ignoreRelease();
            if (self->m_onIgnore) {
                self->m_onIgnore();
            }
        } else if (outcome == static_cast<int>(Outcome::later) || !mandatory) {
            if (self->m_onLater) {
                self->m_onLater();
            }
        } else {
            // Waits for the next turn of the event loop, so the finished route is done signalling
            // first. It calls the dialog directly because evaluate would stop at m_offerMade.
            QTimer::singleShot(0, self, [self] {
                if (self) {
                    self->showTheDialog();
                }
            });
        }
    });
}

} // namespace movra
