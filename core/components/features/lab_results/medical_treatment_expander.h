#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QWidget>

#include "core/design/lab_result_table/table_model.h"
#include "core/repositories/medical_care/domain/medical_treatment.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/test_guide/domain/test_guide.h"
#include "core/repositories/user/domain/movra_user.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class MovraExpansionTile;
class VisibilityWatcher;

struct MedicalTreatmentExpanderOptions
{
    MedicalTreatment treatment;
    PatientPtr patient;                         // the treatment's patient (may be null)
    std::shared_ptr<const MovraUserHuman> user; // who ordered the treatment (may be null)
    // Marks the treatment as read; called each time its line becomes completely visible while
    // it is unread.
    std::function<void()> onRead;
    // The document button of a reference-lab order shown without results.
    std::function<void()> onPrint;
    // Opens the information of one test of a reference-lab order.
    std::function<void(const TestGuideId&)> onTestGuideInfo;
    QList<TestGuide> testGuides;
    // Shown at the end of the collapsed line; the expander takes ownership.
    QList<QWidget*> actions;
    QList<kivo_table::TableAction> tableActions;
    // False shows the order even when there are results.
    bool showResults = true;
};

// One treatment as an expandable row: time, reason, ordering user and process state when
// collapsed; its results, or while there are none to show its order, when open. The open state
// is kept under the treatment's identifier in the page storage.
class MedicalTreatmentExpander : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalTreatmentExpander(MedicalTreatmentExpanderOptions options, QWidget* parent = nullptr);

    MovraExpansionTile* tile() const { return m_tile; }
    // The leading time tag whose complete visibility marks the treatment as read.
    QWidget* timeTag() const { return m_tag; }
    VisibilityWatcher* watcher() const { return m_watcher; }
    // The results table or the order details.
    QWidget* content() const { return m_content; }
    const MedicalTreatment& treatment() const { return m_options.treatment; }

    // The tag's text: " ", the local time, " " and a zero-width space.
    static QString timeTagText(const MedicalTreatment& treatment);

private:
    void onVisibilityChanged(double fraction);

    MedicalTreatmentExpanderOptions m_options;
    MovraExpansionTile* m_tile = nullptr;
    QWidget* m_tag = nullptr;
    QWidget* m_content = nullptr;
    VisibilityWatcher* m_watcher = nullptr;
};

} // namespace movra
