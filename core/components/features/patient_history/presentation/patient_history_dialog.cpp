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
#include "core/design/theme/toolkit_theme.h"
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

HistoryTable::HistoryTable(const PatientHistory& history, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyTable"));
    HistoryTableContent content = HistoryTableContent::build(history);
    auto* table = new kivo_table::KivoScrollableTable(content.groups, content.header, content.configuration);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MovraCard(table, false, this));
}

GraphViewHistoryTable::GraphViewHistoryTable(const ParameterHistory& parameter, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("graphViewHistoryTable"));
    GraphSideTableContent content = GraphSideTableContent::build(parameter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new kivo_table::KivoTable(content.groups, content.header, content.configuration, std::nullopt, this));
}

PatientHistoryTableView::PatientHistoryTableView(const PatientHistory& history, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryTableView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(scrolling(new HistoryTable(history), this), 8);
    QWidget* graphs = scrolling(graphCards(history, nullptr, false), this);
    graphs->setObjectName(QStringLiteral("patientHistoryTableGraphs"));
    layout->addWidget(graphs, 4);
    // A small display shows the table alone: beside it the graphs would be too narrow to read.
    auto* watcher = new DisplaySizeWatcher(this);
    const auto arrange = [graphs](DisplaySize size) { graphs->setVisible(size != DisplaySize::small); };
    connect(watcher, &DisplaySizeWatcher::changed, graphs, arrange);
    arrange(watcher->current());
}

PatientHistoryGraphView::PatientHistoryGraphView(const PatientHistory& history, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryGraphView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrolling(graphCards(history, nullptr, true), this));
}

PatientHistoryView::PatientHistoryView(bool isTableTab, PatientHistoryCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_activeTab(isTableTab ? 0 : 1)
{
    setObjectName(QStringLiteral("patientHistoryView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTabGap);
    selectFrom(
        m_cubit, this, [](const PatientHistoryState& s) { return s.history; },
        [this](const std::optional<PatientHistory>&) { rebuild(); });
}

void PatientHistoryView::setActiveTab(int tab)
{
    if (tab == m_activeTab || (tab != 0 && tab != 1)) {
        return;
    }
    m_activeTab = tab;
    rebuild();
}

void PatientHistoryView::rebuild()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    for (QWidget* old : {m_switcher, m_body}) {
        if (old) {
            layout->removeWidget(old);
            old->deleteLater();
        }
    }
    m_switcher = nullptr;
    m_body = nullptr;
    const std::optional<PatientHistory>& history = m_cubit.state().history;
    if (!history) {
        m_body = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), this);
        m_body->setObjectName(QStringLiteral("patientHistoryProgress"));
        layout->addWidget(m_body);
        return;
    }
    m_switcher = new QWidget(this);
    auto* switchLayout = new QHBoxLayout(m_switcher);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addStretch(1);
    auto* group = new QButtonGroup(m_switcher);
    const std::pair<int, IconGlyph> options[] = {{0, kTableGlyph}, {1, kGraphGlyph}};
    for (const auto& [tab, glyph] : options) {
        auto* button = new QPushButton(m_switcher);
        button->setObjectName(tab == 0 ? QStringLiteral("historyTableTab") : QStringLiteral("historyGraphTab"));
        button->setIcon(QIcon(IconFont::pixmap(glyph, 20, palette().color(QPalette::ButtonText))));
        button->setCheckable(true);
        button->setChecked(tab == m_activeTab);
        group->addButton(button, tab);
        switchLayout->addWidget(button);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        // The switch is rebuilt with the new tab; leave this click's handler first.
        QMetaObject::invokeMethod(
            this, [this, id] { setActiveTab(id); }, Qt::QueuedConnection);
    });
    layout->addWidget(m_switcher);
    if (m_activeTab == 0) {
        m_body = new PatientHistoryTableView(*history, this);
    } else {
        m_body = new PatientHistoryGraphView(*history, this);
    }
    layout->addWidget(m_body, 1);
}

PatientHistoryPage::PatientHistoryPage(bool isTableTab, MedicalTreatmentId medicalTreatmentId,
                                       std::shared_ptr<LabDataRepository> repository, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("patientHistoryPage"));
    if (!repository) {
        repository = borrowProvided<LabDataRepository>(parent);
    }
    m_cubit = new PatientHistoryCubit(std::move(repository), std::move(medicalTreatmentId), this);
    ProviderScope::of(this)->provide<PatientHistoryCubit>(m_cubit);

    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new PatientHistoryView(isTableTab, *m_cubit, content);
    auto* listener =
        new BlocFailureListener<PatientHistoryCubit>(m_view, content, [this](const PatientHistoryState&) { close(); });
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

    m_cubit->initialize();
}

PatientHistoryPage::~PatientHistoryPage()
{
    m_cubit->close();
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
