/*
 * Builds the sign-in form in code and ties it to a model made from the configuration, session and
 * platform handed in. A press on the button sends the typed address to the model's login part,
 * whose state changes come back through a subscription that locks the button and fills the status
 * line. When the branch part reports loaded tenants, one button per branch is listed, and a press
 * hands that choice back to the model. The model must exist before the widgets' handlers can run,
 * and the subscriptions come last because they use those widgets.
 */
#include "pelvora/sign_in/sign_in_page.h"

#include "core/design/brand/brand_assets.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace movra {

namespace {

// Takes the getter as a member pointer, so the catalogue is looked up at the call; the English
// text stands in while there is none.
QString text(QString (L10nInternal::*getter)() const noexcept, const char* english)
{
    if (const L10nInternal* catalogue = L10n::currentOrNull()) {
        return (catalogue->*getter)();
    }
    return QString::fromUtf8(english);
}

} // namespace

SignInPage::SignInPage(const AppConfig& config, AuthenticationCubit& session, SignInPageModel::Platform platform,
                       std::function<void()> onRecoveryMode, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("signInPage"));
    // Turns null when the page is destroyed, so a callback that outlives the page does nothing
    // instead of touching freed widgets.
    QPointer<SignInPage> self(this);
    SignInCoordinator::Hooks hooks;
    hooks.showFailure = [self](const FailurePtr& failure, std::function<void()> onClosed) {
        if (self && failure) {
            showMovraErrorMessageBox(self, *failure, std::move(onClosed));
        }
    };
    m_model = std::make_unique<SignInPageModel>(config, session, std::move(platform), hooks);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // This stretch and the equal one at the end share the spare height, which keeps the form
    // vertically centred.
    column->addStretch(1);
    // The logo starts as a child of the page; adding it to the column moves it under content, the
    // widget that the column lays out.
    column->addWidget(new LoginLogo(this, 265), 0, Qt::AlignHCenter);
    column->addSpacing(32);
    column->addWidget(new MovraText(text(&L10nInternal::authentication_layout_select_account_title, "Log in with Movra account"),
                                    TextLevel::headlineSmall, content),
                      0, Qt::AlignHCenter);
    m_email = new QLineEdit(content);
    m_email->setObjectName(QStringLiteral("signInEmail"));
    m_email->setMaximumWidth(320);
    m_email->setMinimumWidth(320);
    column->addWidget(m_email, 0, Qt::AlignHCenter);
    m_signIn = new MovraButton(ButtonType::primary,
                               MovraButtonOptions()
                                   .withLabel(text(&L10nInternal::authentication_initial_login_button_label,
                                                   "Enter Movra account"))
                                   .withOnPressed([self] {
                                       // The address is trimmed only here; an empty field is
                                       // passed on as an empty string.
                                       if (self) {
                                           self->m_model->login().login(self->m_email->text().trimmed());
                                       }
                                   }),
                               content);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    column->addWidget(m_signIn, 0, Qt::AlignHCenter);
    m_status = new MovraText(QString(), TextLevel::bodyMedium, content);
    m_status->setObjectName(QStringLiteral("signInStatus"));
    column->addWidget(m_status, 0, Qt::AlignHCenter);
    // Stays empty until branches are loaded; its place in the column puts the choices between the
    // status line and the recovery link.
    m_choices = new QWidget(content);
    m_choiceLayout = new QVBoxLayout(m_choices);
    column->addWidget(m_choices, 0, Qt::AlignHCenter);
    // An empty callback leaves the link out altogether.
    if (onRecoveryMode) {
        auto* recovery = new MovraButton(ButtonType::link,
                                         MovraButtonOptions()
                                             .withLabel(text(&L10nInternal::tooltip_action_recovery_mode,
                                                             "Advanced functions"))
                                             .withOnPressed(onRecoveryMode),
                                         content);
        recovery->setObjectName(QStringLiteral("recoveryModeButton"));
        column->addWidget(recovery, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraBackground(content));

    // Both authorized states count as busy, so the button stays locked after a successful sign-in
    // and opens again only on a state outside these three.
    m_model->login().subscribe(this, [this](const LoginState&, const LoginState& current) {
        const bool busy = std::holds_alternative<LoadingLoginState>(current)
            || std::holds_alternative<AuthorizedLoginState>(current)
            || std::holds_alternative<UserAuthorizedLoginState>(current);
        m_signIn->setEnabled(!busy);
        m_status->setText(busy ? QStringLiteral("…") : QString());
    });
    // Other branch states are passed over, so choices already listed stay on the page.
    m_model->branches().subscribe(this, [this](const BranchState&, const BranchState& current) {
        if (const auto* loaded = std::get_if<TenantsLoadedState>(&current)) {
            showBranchChoice(loaded->tenants);
        }
    });
}

SignInPage::~SignInPage()
{
    // Runs before the members and child widgets are destroyed, so the model is closed while the
    // page's widgets still exist.
    m_model->close();
}

void SignInPage::showBranchChoice(const auth::TenantBranches& tenants)
{
    // A new list replaces the old one. A layout item doesn't own its widget, so both have to be
    // deleted.
    while (QLayoutItem* item = m_choiceLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPointer<SignInPage> self(this);
    int index = 0;
    for (const auto& [tenant, branches] : tenants) {
        for (const auth::Branch& branch : branches) {
            // The press handler holds copies of the tenant and branch, because the loop's
            // references don't outlast this call.
            auto* choice = new MovraButton(ButtonType::secondary,
                                           MovraButtonOptions()
                                               .withLabel(tenant.name + QStringLiteral(" · ") + branch.name)
                                               .withExpanded()
                                               .withOnPressed([self, tenant, branch] {
                                                   if (self) {
                                                       self->m_model->branches().selectTenantBranch(branch, tenant);
                                                   }
                                               }),
                                           m_choices);
            // The index runs on across tenants to keep the names unique: two tenants with two
            // branches and one branch give branchChoice0, branchChoice1 and branchChoice2.
            choice->setObjectName(QStringLiteral("branchChoice%1").arg(index++));
            m_choiceLayout->addWidget(choice);
        }
    }
}

} // namespace movra
