#include "core/components/features/patient_history/presentation/patient_history_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/patient_history/presentation/history_tables.h"
#include "core/components/features/patient_history/presentation/parameter_history_graph.h"
#include "core/components/features/patient_history/presentation/patient_history_cubit.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/icons/icon_font.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/lab_result_table/kivo_scrollable_table.h"
#include "core/design/lab_result_table/kivo_table.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "kivo_localization/l10n.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kTableGlyph = 0xE098;
constexpr IconGlyph kGraphGlyph = 0xE01C;
constexpr int kGap = 16;
constexpr int kTabGap = 20;

QWidget* scrolling(QWidget* content, QWidget* parent)
{
    auto* area = new GappedScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    return area;
}

QWidget* graphCards(const PatientHistory& history, QWidget* parent, bool withSideTables)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    for (const ParameterHistory& parameter : history.parameterHistories) {
        if (!withSideTables) {
            layout->addWidget(new MovraCard(new ParameterHistoryGraph(parameter), false, column));
            continue;
        }
        auto* row = new QWidget(column);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(kGap);
        rowLayout->addWidget(new MovraCard(new ParameterHistoryGraph(parameter), false, row), 8);
        rowLayout->addWidget(new MovraCard(new GraphViewHistoryTable(parameter), false, row), 4);
        layout->addWidget(row);
    }
    layout->addStretch(1);
    return column;
}

} // namespace

HistoryTable::HistoryTable(const PatientHistory& history, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyTable"));
    HistoryTableContent content = HistoryTableContent::build(history);
    auto* table = new kivo_table::KivoScrollableTable(content.groups, content.header, content.configuration);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraCard(table, false, this));
}

GraphViewHistoryTable::GraphViewHistoryTable(const ParameterHistory& parameter, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("graphViewHistoryTable"));
    GraphSideTableContent content = GraphSideTableContent::build(parameter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new kivo_table::KivoTable(content.groups, content.header, content.configuration, std::nullopt, this));
}

PatientHistoryTableView::PatientHistoryTableView(const PatientHistory& history, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryTableView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(scrolling(new HistoryTable(history), this), 8);
    layout->addWidget(scrolling(graphCards(history, nullptr, false), this), 4);
}

PatientHistoryGraphView::PatientHistoryGraphView(const PatientHistory& history, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryGraphView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrolling(graphCards(history, nullptr, true), this));
}

PatientHistoryView::PatientHistoryView(bool isTableTab, PatientHistoryCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , cubit_(cubit)
    , activeTab_(isTableTab ? 0 : 1)
{
    setObjectName(QStringLiteral("patientHistoryView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTabGap);
    selectFrom(cubit_, this, [](const PatientHistoryState& s) { return s.history; },
               [this](const std::optional<PatientHistory>&) { rebuild(); });
}

void PatientHistoryView::setActiveTab(int tab)
{
    if (tab == activeTab_ || (tab != 0 && tab != 1)) {
        return;
    }
    activeTab_ = tab;
    rebuild();
}

void PatientHistoryView::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    for (QWidget* old : {switcher_, body_}) {
        if (old) {
            layout->removeWidget(old);
            old->deleteLater();
        }
    }
    switcher_ = nullptr;
    body_ = nullptr;
    const std::optional<PatientHistory>& history = cubit_.state().history;
    if (!history) {
        body_ = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), this);
        body_->setObjectName(QStringLiteral("patientHistoryProgress"));
        layout->addWidget(body_);
        return;
    }
    switcher_ = new QWidget(this);
    auto* switchLayout = new QHBoxLayout(switcher_);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addStretch(1);
    auto* group = new QButtonGroup(switcher_);
    const std::pair<int, IconGlyph> options[] = {{0, kTableGlyph}, {1, kGraphGlyph}};
    for (const auto& [tab, glyph] : options) {
        auto* button = new QPushButton(switcher_);
        button->setObjectName(tab == 0 ? QStringLiteral("historyTableTab") : QStringLiteral("historyGraphTab"));
        button->setIcon(QIcon(IconFont::pixmap(glyph, 20, palette().color(QPalette::ButtonText))));
        button->setCheckable(true);
        button->setChecked(tab == activeTab_);
        group->addButton(button, tab);
        switchLayout->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        // The switch is rebuilt with the new tab; leave this click's handler first.
        QMetaObject::invokeMethod(this, [this, id] { setActiveTab(id); }, Qt::QueuedConnection);
    });
    layout->addWidget(switcher_);
    if (activeTab_ == 0) {
        body_ = new PatientHistoryTableView(*history, this);
    } else {
        body_ = new PatientHistoryGraphView(*history, this);
    }
    layout->addWidget(body_, 1);
}

PatientHistoryPage::PatientHistoryPage(bool isTableTab, MedicalTreatmentId medicalTreatmentId,
                                       std::shared_ptr<LabDataRepository> repository, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryPage"));
    if (!repository) {
        repository = borrowProvided<LabDataRepository>(parent);
    }
    cubit_ = new PatientHistoryCubit(std::move(repository), std::move(medicalTreatmentId), this);
    ProviderScope::of(this)->provide<PatientHistoryCubit>(cubit_);

    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    view_ = new PatientHistoryView(isTableTab, *cubit_, content);
    auto* listener = new BlocFailureListener<PatientHistoryCubit>(view_, content,
                                                                   [this](const PatientHistoryState&) { close(); });
    contentLayout->addWidget(listener);

    MovraSimpleDialogOptions options;
    options.title = L10n::current().patient_history_dialog_title();
    options.content = content;
    options.fullWidth = true;
    options.contentStyle = MovraDialogContentStyle::expanded;
    options.primaryAction = MovraBottomButtonBarAction(dialog_texts::close(), [this] { close(); });
    options.onClose = [this] { close(); };
    auto* dialog = new MovraSimpleDialog(std::move(options), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog);

    cubit_->initialize();
}

PatientHistoryPage::~PatientHistoryPage()
{
    cubit_->close();
}

void PatientHistoryPage::close()
{
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
    }
}

QCoro::Task<> PatientHistoryDialog::push(DialogRoutePresenter presenter, bool isTableTab,
                                         MedicalTreatmentId medicalTreatmentId)
{
    if (!presenter) {
        co_return;
    }
    QPointer<DialogRoute> route =
        presenter(QString::fromLatin1(kRouteName),
                  {{QStringLiteral("isTableTab"), isTableTab ? QStringLiteral("true") : QStringLiteral("false")},
                   {QStringLiteral("medicalTreatmentId"), medicalTreatmentId.value()}});
    if (!route) {
        co_return;
    }
    co_await route->result();
}

QWidget* PatientHistoryDialog::build(QWidget* parent, bool isTableTab, MedicalTreatmentId medicalTreatmentId)
{
    return new PatientHistoryPage(isTableTab, std::move(medicalTreatmentId), nullptr, parent);
}

} // namespace movra
