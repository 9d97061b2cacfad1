#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/components/features/patient_history/domain/patient_history.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class DialogRoute;
class LabDataRepository;
class MedicalCareRepository;
class MovraSegmentedControlFormField;
class PatientHistoryCubit;

// Opens a named dialog route with its query parameters; the router registers it.
using DialogRoutePresenter =
    std::function<DialogRoute*(const QString& routeName, const QList<QPair<QString, QString>>& query)>;

// The history table: one card with the scrollable table (parameters down, dates across).
class HistoryTable : public QWidget
{
    Q_OBJECT
public:
    // `selectedDate`: the position in the history's dates of the column to open on (the newest
    // when none).
    explicit HistoryTable(const PatientHistory& history, std::optional<int> selectedDate = std::nullopt,
                          QWidget* parent = nullptr);
};

// The small table of one parameter's results beside its graph.
class GraphViewHistoryTable : public QWidget
{
    Q_OBJECT
public:
    explicit GraphViewHistoryTable(const ParameterHistory& parameter, QWidget* parent = nullptr);
};

// Table tab: the table with a column of parameter graphs beside it (the table alone when narrow).
class PatientHistoryTableView : public QWidget
{
    Q_OBJECT
public:
    explicit PatientHistoryTableView(const PatientHistory& history, std::optional<int> selectedDate = std::nullopt,
                                     QWidget* parent = nullptr);
};

// Graph tab: on large displays per parameter a row of its graph and its side table. The row is
// as tall as the graph; a side table longer than that scrolls inside its card, opened at the
// result of `selectedDate` (a position in the history's dates). On small and medium displays one
// card per parameter holds its graph with the whole side table below it.
class PatientHistoryGraphView : public QWidget
{
    Q_OBJECT
public:
    explicit PatientHistoryGraphView(const PatientHistory& history, std::optional<int> selectedDate = std::nullopt,
                                     QWidget* parent = nullptr);

private:
    QWidget* m_cards = nullptr;
    int m_sideTables = -1;
};

// The dialog's content: the progress cover until the history is there, then the tab switch
// (table 0, graph 1) over the active tab. Switching tabs reads nothing again.
class PatientHistoryView : public QWidget
{
    Q_OBJECT
public:
    PatientHistoryView(bool isTableTab, PatientHistoryCubit& cubit, QWidget* parent = nullptr);

    int activeTab() const { return m_activeTab; }
    void setActiveTab(int tab);
    // The switch between the tabs (a segmented control; null while loading).
    MovraSegmentedControlFormField* tabSwitch() const { return m_switch; }

private:
    void rebuild();
    void rebuildBody();

    PatientHistoryCubit& m_cubit;
    int m_activeTab = 0;
    QWidget* m_body = nullptr;
    QWidget* m_switcher = nullptr;
    MovraSegmentedControlFormField* m_switch = nullptr;
};

// The dialog page: owns the state holder, starts the read, shows the view in a simple dialog
// with a "Close" action; a failed read shows the error box and then closes the dialog.
class PatientHistoryPage : public QWidget
{
    Q_OBJECT
public:
    // Without a repository, the one provided above `parent` is used (the medical-care one, which
    // finds the treatment's own result date, may be missing there).
    PatientHistoryPage(bool isTableTab, MedicalTreatmentId medicalTreatmentId,
                       std::shared_ptr<LabDataRepository> repository, QWidget* parent = nullptr,
                       std::shared_ptr<MedicalCareRepository> medicalCare = nullptr);
    ~PatientHistoryPage() override;

    PatientHistoryCubit* cubit() const { return m_cubit; }
    PatientHistoryView* view() const { return m_view; }

private:
    void close();

    PatientHistoryCubit* m_cubit = nullptr;
    PatientHistoryView* m_view = nullptr;
};

class PatientHistoryDialog
{
public:
    static constexpr const char* kRouteName = routes::PatientHistoryArguments::kRouteName;

    // Pushes the route and completes when the dialog has closed.
    static QCoro::Task<> push(DialogRoutePresenter presenter, bool isTableTab, MedicalTreatmentId medicalTreatmentId);
    // What the route shows, from its query parameters.
    static QWidget* build(QWidget* parent, bool isTableTab, MedicalTreatmentId medicalTreatmentId);
};

} // namespace movra
