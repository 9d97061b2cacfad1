/*
 * Builds the integrations tab and looks after secrets copied from it. Each item view owns a cubit,
 * draws its current state, subscribes to it and then starts the first read; after that, a reported
 * state replaces the view's content widget as a whole. Buttons do not change widgets themselves:
 * they call the cubit, and the result comes back through rebuild(). Copied values go to a single
 * CopiedSecret object, which belongs to the application rather than to a view, so its timer keeps
 * running when the view is gone.
 */
#include "core/components/features/tenant_settings/integrations_view.h"

#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"

#include "core/design/alerts/movra_snackbar.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>
#include <QTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace movra {

namespace {

// The one secret this application put on the clipboard, and when it goes.
class CopiedSecret : public QObject
{
public:
    // Created at first use as a child of the application object, which must therefore exist. When
    // the application deletes it, the QPointer becomes null, so a later call under a new
    // application object makes a new instance instead of returning a dangling one.
    static CopiedSecret& instance()
    {
        static QPointer<CopiedSecret> secret;
        if (!secret) {
            secret = new CopiedSecret(QCoreApplication::instance());
        }
        return *secret;
    }

    void copy(const QString& value)
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) {
            return;
        }
        // setMimeData() passes ownership to the clipboard, so the object must not be deleted or
        // reused here.
        auto* data = new QMimeData;
        data->setText(value);
        // Windows leaves such content out of the clipboard history and cloud clipboard; KDE's
        // and other clipboard managers do not keep what is marked as a secret.
        data->setData(QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"), QByteArray(1, '\0'));
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
        clipboard->setMimeData(data);
        // Remembered so that the clearing can tell this secret from something copied later. A
        // second copy overwrites it, so only the latest secret is tracked.
        m_value = value;
        // Starting a running timer restarts it: with 60 seconds, a copy at 0 s and another at 40 s
        // lead to one clearing at 100 s.
        m_timer.start(lifetime);
    }

    // May run several times for one secret, from the timer, at quit, from the destructor or on
    // request. The first run empties m_value, and later ones then leave the clipboard alone.
    void clearIfStillThere()
    {
        m_timer.stop();
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The empty check matters because text() is also empty when the clipboard holds an image,
        // for example. Without it, an empty m_value would match and that content would be wiped.
        if (!m_value.isEmpty() && clipboard != nullptr && clipboard->text() == m_value) {
            clipboard->clear();
        }
        m_value.clear();
    }

    std::chrono::milliseconds lifetime = kCopiedSecretLifetime;

private:
    explicit CopiedSecret(QObject* parent) : QObject(parent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { clearIfStillThere(); });
        // The timer needs a running event loop and cannot fire once the application has left it,
        // so quitting clears the secret directly.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { clearIfStillThere(); });
    }
    ~CopiedSecret() override { clearIfStillThere(); }

    QString m_value;
    QTimer m_timer;
};

} // namespace

void copySecretToClipboard(const QString& secret)
{
    // CopiedSecret is parented and connected to the application object, so without one this call
    // does nothing. The two functions below keep the same rule.
    if (QCoreApplication::instance() != nullptr) {
        CopiedSecret::instance().copy(secret);
    }
}

void clearCopiedSecret()
{
    if (QCoreApplication::instance() != nullptr) {
        CopiedSecret::instance().clearIfStillThere();
    }
}

void setCopiedSecretLifetime(std::chrono::milliseconds lifetime)
{
    // The lifetime is read when a copy starts the timer, so a new value applies from the next copy
    // and does not alter a countdown already running.
    if (QCoreApplication::instance() != nullptr) {
        CopiedSecret::instance().lifetime = lifetime;
    }
}

namespace {

// The document glyph: the icon font has no copy glyph of its own.
constexpr IconGlyph kCopyIcon = 57458;

QVBoxLayout* column(QWidget* widget, int spacing = 8)
{
    auto* layout = new QVBoxLayout(widget);
    // Without margins, nested columns stay flush with each other and only the spacing separates
    // their entries.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Lays out `section` as its title above a body and returns the body's column, which the
// section fills with what it has read.
QVBoxLayout* titledSection(QWidget* section, const QString& title)
{
    auto* layout = column(section);
    layout->addWidget(new MovraText(MovraTextDef::headlineSmall(title), section));
    // The views find this widget again as parentWidget() of the returned column and swap their
    // content inside it.
    auto* body = new QWidget(section);
    layout->addWidget(body);
    return column(body);
}


} // namespace

// Shows either the failure or the value, decided once at construction. With a failure the
// constructor returns early, and value, title and canCopy go unused; without one, onRetry goes
// unused. An item is not updated later: a new state gets a new item.
ApiItem::ApiItem(const QString& value, const QString& title, FailurePtr failure, bool canCopy,
                 std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = column(this, 4);
    const L10nInternal& texts = L10n::current();
    if (failure) {
        MovraAlertOptions options;
        // The failure's own message: for a backend error, the backend's words.
        options.text = failure->message();
        options.style = AlertStyle::error;
        options.size = AlertSize::small;
        options.actionLabel = texts.tenant_settings_api_key_refresh_button();
        options.onPressed = std::move(onRetry);
        auto* alert = new MovraAlert(options, this);
        alert->setObjectName(QStringLiteral("apiItemFailure"));
        layout->addWidget(alert);
        return;
    }
    MovraAvatarBarOptions bar;
    bar.title = title;
    if (canCopy) {
        // The action holds its own copy of the value and only a weak pointer to the item. Copying
        // therefore works without the item, while the confirmation, which is shown on the item, is
        // skipped once it is gone.
        const QPointer<ApiItem> self(this);
        bar.primaryAction = MovraButtonActionIcon(
            kCopyIcon,
            [self, value] {
                copySecretToClipboard(value);
                if (self) {
                    MovraSnackbar::show(self, L10n::current().common_confirmation_copied());
                }
            },
            texts.tenant_settings_api_key_copy_button());
    }
    // Title, copy button and value keep to the value's width, so the button stands at the end of
    // what it copies instead of at the far edge of the page.
    auto* item = new QWidget(this);
    item->setObjectName(QStringLiteral("apiItemContent"));
    item->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* itemColumn = column(item, 4);
    auto* avatarBar = new MovraAvatarBar(bar, item);
    avatarBar->setObjectName(QStringLiteral("apiItemBar"));
    itemColumn->addWidget(avatarBar);
    auto* text = new MovraText(MovraTextDef::bodyLarge(value), item);
    text->setObjectName(QStringLiteral("apiItemValue"));
    itemColumn->addWidget(text);
    layout->addWidget(item, 0, Qt::AlignLeft);
}


MovraApiItemView::MovraApiItemView(std::shared_ptr<MovraUserRepository> users, QWidget* parent)
    : QWidget(parent)
    , m_cubit(new MovraApiItemCubit(std::move(users), this))
{
    m_body = titledSection(this, L10n::current().tenant_settings_api_login_data_title());
    // The order counts: m_body must exist before the first rebuild(), the current state is drawn
    // directly so that there is content from the start, and the subscription comes before init()
    // so that its loading state is not missed.
    rebuild(m_cubit->state());
    m_cubit->subscribe(this, [this](const MovraApiItemState&, const MovraApiItemState& current) { rebuild(current); });
    m_cubit->start(m_cubit->init());
}

void MovraApiItemView::rebuild(const MovraApiItemState& state)
{
    QWidget* next = nullptr;
    // Loading is tested before the failure. While a retry runs, the state still carries the
    // previous failure, and this order shows the progress indicator instead of the old message.
    if (state.isLoading) {
        next = new MovraProgressIndicator(false);
    } else {
        QPointer<MovraApiItemCubit> cubit(m_cubit);
        // ApiItem takes a plain string, so an absent key is passed as an empty one. The retry
        // action runs the same init() as the constructor and reaches the cubit through a weak
        // pointer.
        next = new ApiItem(state.webApiKey.value_or(QString()), L10n::current().tenant_settings_api_access_token(),
                           state.failure, true, [cubit] {
                               if (cubit) {
                                   cubit->start(cubit->init());
                               }
                           });
    }
    next->setObjectName(QStringLiteral("movraApiContent"));
    replaceContent(m_body->parentWidget(), m_content, next);
}

AntechApiItemView::AntechApiItemView(std::shared_ptr<MovraUserRepository> users, QWidget* parent)
    : QWidget(parent)
    , m_cubit(new AntechApiCubit(std::move(users), this))
{
    m_body = titledSection(this, L10n::current().tenant_settings_antech_api_login_data_title());
    rebuild(m_cubit->state());
    m_cubit->subscribe(this,
                       [this](const AntechApiItemState&, const AntechApiItemState& current) { rebuild(current); });
    m_cubit->start(m_cubit->init());
}

void AntechApiItemView::rebuild(const AntechApiItemState& state)
{
    const L10nInternal& texts = L10n::current();
    QPointer<AntechApiCubit> cubit(m_cubit);
    // The returned task is not kept: the coroutine runs on by itself, and its outcome arrives as a
    // state that triggers the next rebuild().
    const auto request = [cubit] {
        if (cubit) {
            cubit->request();
        }
    };
    QWidget* next = nullptr;
    switch (antechApiContent(state)) {
    case AntechApiContent::failure: next = new ApiItem(QString(), QString(), state.failure, false, request); break;
    case AntechApiContent::loading: next = new MovraProgressIndicator(false); break;
    // Fresh and stored credentials share one layout. They differ only where isSecretCopyable() is
    // asked: fresh ones get the warning above and a copy button on the secret, stored ones get
    // neither. The id can be copied in both cases.
    case AntechApiContent::freshCredentials:
    case AntechApiContent::storedCredentials: {
        next = new QWidget;
        auto* layout = column(next);
        if (state.isSecretCopyable()) {
            MovraAlertOptions warning;
            warning.text = texts.tenant_settings_antech_api_warning();
            warning.style = AlertStyle::warning;
            auto* alert = new MovraAlert(warning, next);
            alert->setObjectName(QStringLiteral("antechSecretWarning"));
            layout->addWidget(alert);
        }
        // Dereferencing id and secret is valid because antechApiContent() returns these two cases
        // only when both are present. A new case that joins this branch must keep that guarantee.
        auto* id = new ApiItem(*state.id, texts.tenant_settings_antech_api_id_title(), nullptr, true, {}, next);
        id->setObjectName(QStringLiteral("antechClientId"));
        layout->addWidget(id);
        auto* secret = new ApiItem(*state.secret, texts.tenant_settings_antech_api_client_sercret_title(), nullptr,
                                   state.isSecretCopyable(), {}, next);
        secret->setObjectName(QStringLiteral("antechClientSecret"));
        layout->addWidget(secret);
        QPointer<AntechApiItemView> self(this);
        auto* renew = MovraButton::link(
            MovraButtonOptions().withLabel(texts.tenant_settings_antech_api_button_renew()).withOnPressed([self] {
                // The button only opens the confirmation; the renewal itself starts from there.
                if (self) {
                    self->confirmRenewal();
                }
            }),
            next);
        renew->setObjectName(QStringLiteral("antechRenewButton"));
        layout->addWidget(renew, 0, Qt::AlignLeft);
        break;
    }
    case AntechApiContent::addButton: {
        auto* add = MovraButton::link(
            MovraButtonOptions().withLabel(texts.tenant_settings_antech_api_button_generate()).withOnPressed(request));
        add->setObjectName(QStringLiteral("antechAddButton"));
        next = add;
        break;
    }
    }
    // The add button already has its own name and keeps it; the other contents receive the common
    // one here. Naming without this check would overwrite antechAddButton.
    if (next->objectName().isEmpty()) {
        next->setObjectName(QStringLiteral("antechApiContent"));
    }
    replaceContent(m_body->parentWidget(), m_content, next);
}

void AntechApiItemView::confirmRenewal()
{
    const L10nInternal& texts = L10n::current();
    // The callback holds the cubit weakly rather than through this view, so confirming after the
    // view and its cubit are gone does nothing. Only the primary action carries a callback, so the
    // abort button changes nothing in the cubit.
    QPointer<AntechApiCubit> cubit(m_cubit);
    showMessageBox(this,
                   popAction(texts.tenant_settings_antech_api_renew_dialog_primary_action(), true,
                             [cubit] {
                                 if (cubit) {
                                     cubit->renew();
                                 }
                             }),
                   texts.tenant_settings_antech_api_renew_dialog_text(),
                   texts.tenant_settings_antech_api_renew_dialog_title(),
                   popAction(texts.lab_device_delete_dialog_abort_button(), false));
}

TenantSettingsApi::TenantSettingsApi(std::shared_ptr<MovraUserRepository> users, QWidget* parent) : QWidget(parent)
{
    auto* layout = column(this, 24);
    // Both items share the repository but have a cubit each, so they load and fail independently:
    // an error in one leaves the other's content as it is.
    auto* key = new MovraApiItemView(users, this);
    key->setObjectName(QStringLiteral("movraApiItem"));
    layout->addWidget(key);
    auto* credentials = new AntechApiItemView(users, this);
    credentials->setObjectName(QStringLiteral("antechApiItem"));
    layout->addWidget(credentials);
    // Takes up the spare height, so the two items stay together at the top instead of being spread
    // over the page.
    layout->addStretch(1);
}

} // namespace movra
