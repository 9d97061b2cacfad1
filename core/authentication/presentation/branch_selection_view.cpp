/*
 * Lets a known user pick a tenant and one of its branches. BranchSelectionView follows the branch
 * cubit and shows either a loading box or a BranchSelectionForm built from the loaded tenants. The
 * form works on its own model: a combo box change goes into m_model, and refresh then writes the
 * model back to both boxes and the log-in button. The result leaves through onSelected and both
 * ways back go through onBack. Either call may end the form, which is why the button callbacks
 * hold a QPointer and the Enter key is handled with a delay.
 */
#include "core/authentication/presentation/branch_selection_view.h"

#include "core/authentication/presentation/login_view.h"
#include "core/authentication/presentation/simple_combo_box.h"
#include "core/bloc/state_binding.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "kivo_localization/l10n.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace movra::auth_ui {

namespace {

// Turns a chosen value into its position for the combo boxes: the second entry gives 1, and no
// value, or one not in the list, gives nullopt. With equal entries the first one wins.
template<class T>
std::optional<int> indexOf(const QList<T>& list, const std::optional<T>& value)
{
    if (!value) {
        return std::nullopt;
    }
    const qsizetype index = list.indexOf(*value);
    return index < 0 ? std::nullopt : std::optional<int>(static_cast<int>(index));
}

} // namespace

BranchSelectionForm::BranchSelectionForm(auth::TenantBranches tenants,
                                         std::function<void(const auth::Tenant&, const auth::Branch&)> onSelected,
                                         std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_model(std::move(tenants))
    , m_onSelected(std::move(onSelected))
    , m_onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("branch-selection-form"));
    const L10nInternal& texts = L10n::current();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_tenantBox = new SimpleComboBox(texts.branch_selection_tenant_label(), 300, content);
    m_tenantBox->setObjectName(QStringLiteral("branch-selection-tenant"));
    m_branchBox = new SimpleComboBox(texts.branch_selection_branch_label(), 300, content);
    m_branchBox->setObjectName(QStringLiteral("branch-selection-branch"));
    column->addWidget(m_tenantBox);
    column->addWidget(m_branchBox);
    column->addStretch(1);
    // eventFilter casts the watched object to QComboBox, so the filter goes on the inner box and
    // not on the SimpleComboBox around it.
    m_tenantBox->comboBox()->installEventFilter(this);
    m_branchBox->comboBox()->installEventFilter(this);

    m_tenantBox->setOnChanged([this](std::optional<int> index) {
        const QList<auth::Tenant> all = m_model.tenants();
        // No index, or one past the end, clears the choice: with two tenants, index 1 takes the
        // second and index 2 gives nullopt.
        m_model.chooseTenant(index && *index < all.size() ? std::optional<auth::Tenant>(all[*index]) : std::nullopt);
        refresh();
    });
    m_branchBox->setOnChanged([this](std::optional<int> index) {
        const QList<auth::Branch>& all = m_model.branches();
        m_model.chooseBranch(index && *index < all.size() ? std::optional<auth::Branch>(all[*index]) : std::nullopt);
        refresh();
    });

    MovraAuthenticationDialogOptions options;
    options.title = texts.branch_selection_title();
    options.content = content;
    QPointer<BranchSelectionForm> self(this);
    auto back = [self] {
        if (self && self->m_onBack) {
            self->m_onBack();
        }
    };
    options.onBack = back;
    options.secondaryAction = MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), back);
    options.primaryAction = MovraBottomButtonBarAction(texts.branch_selection_start_app(), nullptr);
    m_dialog = new MovraAuthenticationDialog(std::move(options), this);
    m_dialog->setObjectName(QStringLiteral("branch-selection-view"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_dialog);

    // With a single practice it is chosen at once (and with it a single location).
    if (m_model.tenants().size() == 1) {
        m_model.chooseTenant(m_model.tenants().first());
    }
    // Comes last because refresh uses both boxes and the dialog. It also enables log-in straight
    // away when the single choice above was enough.
    refresh();
}

void BranchSelectionForm::refresh()
{
    QStringList tenantNames;
    const QList<auth::Tenant> tenants = m_model.tenants();
    for (const auth::Tenant& tenant : tenants) {
        tenantNames.append(tenant.name);
    }
    m_tenantBox->setOptions(tenantNames, indexOf(tenants, m_model.chosenTenant()));
    m_tenantBox->setCanOpen(m_model.canChooseTenant());

    QStringList branchNames;
    for (const auth::Branch& branch : m_model.branches()) {
        branchNames.append(branch.name);
    }
    m_branchBox->setOptions(branchNames, indexOf(m_model.branches(), m_model.chosenBranch()));
    m_branchBox->setCanOpen(m_model.canChooseBranch());

    const bool canLogIn = m_model.canLogIn();
    // The buttons are replaced when the answer flips, not at each choice. A first refresh that
    // cannot log in keeps the disabled button from the constructor, since m_couldLogIn starts
    // false; going from one complete choice to another keeps the working one. A missing button bar
    // forces the update.
    if (canLogIn != m_couldLogIn || !m_dialog->buttonBar()) {
        m_couldLogIn = canLogIn;
        QPointer<BranchSelectionForm> self(this);
        ActionCallback logIn;
        if (canLogIn) {
            logIn = ActionCallback([self] {
                if (self) {
                    self->logIn();
                }
            });
        }
        auto back = [self] {
            if (self && self->m_onBack) {
                self->m_onBack();
            }
        };
        const L10nInternal& texts = L10n::current();
        m_dialog->setActions(MovraBottomButtonBarAction(texts.branch_selection_start_app(), logIn),
                             MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), back));
    }
}

void BranchSelectionForm::logIn()
{
    // Checked again here because the call from eventFilter is queued and the choice may have
    // changed by then. The check also guards the two dereferences below.
    if (!m_model.canLogIn() || !m_onSelected) {
        return;
    }
    // Copies: the callback may end this form.
    const auth::Tenant tenant = *m_model.chosenTenant();
    const auth::Branch branch = *m_model.chosenBranch();
    m_onSelected(tenant, branch);
}

bool BranchSelectionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Enter stands for log-in only while the list is closed; with the list open the key passes
        // on to the combo box.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && combo && !combo->view()->isVisible()) {
            if (m_model.canLogIn()) {
                QPointer<BranchSelectionForm> self(this);
                // Queued so that the combo box has finished with the key press before onSelected
                // may remove it together with the form.
                QMetaObject::invokeMethod(
                    this,
                    [self] {
                        if (self) {
                            self->logIn();
                        }
                    },
                    Qt::QueuedConnection);
            }
            // Swallowed even when log-in is not possible yet, so the combo box does not react to
            // the key either.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

BranchSelectionView::BranchSelectionView(BranchCubit& branches, bool startsStale,
                                         std::function<void(const auth::Tenant&, const auth::Branch&)> onSelected,
                                         std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , m_onSelected(std::move(onSelected))
    , m_onBack(std::move(onBack))
    , m_stale(startsStale)
{
    setObjectName(QStringLiteral("branch-selection"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // A change of the holder is news from this sign-in.
    branches.subscribe(this, [this](const BranchState&, const BranchState&) { m_stale = false; });
    // Bound after the subscription above because render reads m_stale: for one and the same change
    // the flag has to be cleared first.
    buildFrom<BranchState>(branches, this, [this](const BranchState& state) { render(state); });
}

void BranchSelectionView::render(const BranchState& state)
{
    std::optional<auth::TenantBranches> next;
    if (const auto* loaded = std::get_if<TenantsLoadedState>(&state); loaded && !m_stale) {
        next = loaded->tenants;
    }
    // m_shown starts empty, which also stands for loading, so m_built lets the first loading box
    // through. An equal list later keeps the form and the choices made in it.
    if (m_built && next == m_shown) {
        return;
    }
    m_built = true;
    m_shown = next;
    QWidget* widget = nullptr;
    if (next) {
        auto* form = new BranchSelectionForm(*next, m_onSelected, m_onBack);
        m_form = form;
        widget = form;
    } else {
        // Cleared here because the old form lives on until its deferred deletion and form() must
        // not return it.
        m_form = nullptr;
        widget = makeLoadingView();
    }
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = widget;
    widget->setParent(this);
    layout()->addWidget(widget);
    widget->show();
}

} // namespace movra::auth_ui
