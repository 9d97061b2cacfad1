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
    , model_(std::move(tenants))
    , onSelected_(std::move(onSelected))
    , onBack_(std::move(onBack))
{
    setObjectName(QStringLiteral("branch-selection-form"));
    const L10nInternal& texts = L10n::current();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    tenantBox_ = new SimpleComboBox(texts.branch_selection_tenant_label(), 300, content);
    tenantBox_->setObjectName(QStringLiteral("branch-selection-tenant"));
    branchBox_ = new SimpleComboBox(texts.branch_selection_branch_label(), 300, content);
    branchBox_->setObjectName(QStringLiteral("branch-selection-branch"));
    column->addWidget(tenantBox_);
    column->addWidget(branchBox_);
    column->addStretch(1);
    tenantBox_->comboBox()->installEventFilter(this);
    branchBox_->comboBox()->installEventFilter(this);

    tenantBox_->setOnChanged([this](std::optional<int> index) {
        const QList<auth::Tenant> all = model_.tenants();
        model_.chooseTenant(index && *index < all.size() ? std::optional<auth::Tenant>(all[*index]) : std::nullopt);
        refresh();
    });
    branchBox_->setOnChanged([this](std::optional<int> index) {
        const QList<auth::Branch>& all = model_.branches();
        model_.chooseBranch(index && *index < all.size() ? std::optional<auth::Branch>(all[*index]) : std::nullopt);
        refresh();
    });

    MovraAuthenticationDialogOptions options;
    options.title = texts.branch_selection_title();
    options.content = content;
    QPointer<BranchSelectionForm> self(this);
    auto back = [self] {
        if (self && self->onBack_) {
            self->onBack_();
        }
    };
    options.onBack = back;
    options.secondaryAction = MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), back);
    options.primaryAction = MovraBottomButtonBarAction(texts.branch_selection_start_app(), nullptr);
    dialog_ = new MovraAuthenticationDialog(std::move(options), this);
    dialog_->setObjectName(QStringLiteral("branch-selection-view"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(dialog_);

    // With a single practice it is chosen at once (and with it a single location).
    if (model_.tenants().size() == 1) {
        model_.chooseTenant(model_.tenants().first());
    }
    refresh();
}

void BranchSelectionForm::refresh()
{
    QStringList tenantNames;
    const QList<auth::Tenant> tenants = model_.tenants();
    for (const auth::Tenant& tenant : tenants) {
        tenantNames.append(tenant.name);
    }
    tenantBox_->setOptions(tenantNames, indexOf(tenants, model_.chosenTenant()));
    tenantBox_->setCanOpen(model_.canChooseTenant());

    QStringList branchNames;
    for (const auth::Branch& branch : model_.branches()) {
        branchNames.append(branch.name);
    }
    branchBox_->setOptions(branchNames, indexOf(model_.branches(), model_.chosenBranch()));
    branchBox_->setCanOpen(model_.canChooseBranch());

    const bool canLogIn = model_.canLogIn();
    if (canLogIn != couldLogIn_ || !dialog_->buttonBar()) {
        couldLogIn_ = canLogIn;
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
            if (self && self->onBack_) {
                self->onBack_();
            }
        };
        const L10nInternal& texts = L10n::current();
        dialog_->setActions(MovraBottomButtonBarAction(texts.branch_selection_start_app(), logIn),
                            MovraBottomButtonBarAction(texts.lab_device_delete_dialog_abort_button(), back));
    }
}

void BranchSelectionForm::logIn()
{
    if (!model_.canLogIn() || !onSelected_) {
        return;
    }
    // Copies: the callback may end this form.
    const auth::Tenant tenant = *model_.chosenTenant();
    const auth::Branch branch = *model_.chosenBranch();
    onSelected_(tenant, branch);
}

bool BranchSelectionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* combo = qobject_cast<QComboBox*>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && combo && !combo->view()->isVisible()) {
            if (model_.canLogIn()) {
                QPointer<BranchSelectionForm> self(this);
                QMetaObject::invokeMethod(this, [self] {
                    if (self) {
                        self->logIn();
                    }
                }, Qt::QueuedConnection);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

BranchSelectionView::BranchSelectionView(BranchCubit& branches, bool startsStale,
                                         std::function<void(const auth::Tenant&, const auth::Branch&)> onSelected,
                                         std::function<void()> onBack, QWidget* parent)
    : QWidget(parent)
    , onSelected_(std::move(onSelected))
    , onBack_(std::move(onBack))
    , stale_(startsStale)
{
    setObjectName(QStringLiteral("branch-selection"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // A change of the holder is news from this sign-in.
    branches.subscribe(this, [this](const BranchState&, const BranchState&) { stale_ = false; });
    buildFrom<BranchState>(branches, this, [this](const BranchState& state) { render(state); });
}

void BranchSelectionView::render(const BranchState& state)
{
    std::optional<auth::TenantBranches> next;
    if (const auto* loaded = std::get_if<TenantsLoadedState>(&state); loaded && !stale_) {
        next = loaded->tenants;
    }
    if (built_ && next == shown_) {
        return;
    }
    built_ = true;
    shown_ = next;
    QWidget* widget = nullptr;
    if (next) {
        auto* form = new BranchSelectionForm(*next, onSelected_, onBack_);
        form_ = form;
        widget = form;
    } else {
        form_ = nullptr;
        widget = makeLoadingView();
    }
    if (current_) {
        current_->hide();
        current_->deleteLater();
    }
    current_ = widget;
    widget->setParent(this);
    layout()->addWidget(widget);
    widget->show();
}

} // namespace movra::auth_ui
