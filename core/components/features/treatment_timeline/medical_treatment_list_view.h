#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/components/features/change_stream/change_stream_state.h"
#include "core/components/features/treatment_timeline/medical_treatments_cubit.h"
#include "core/components/features/treatment_timeline/ombrix_panel.h"
#include "core/components/features/treatment_timeline/treatment_timeline_actions.h"

#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace movra {

class MedicalTreatmentListItem;
class OmbrixWrapper;
class TreatmentTimelineSource;
class TreatmentsScrollController;

// The small icon of an open or a closed (checked-out) case.
class MedicalCaseStatusIcon : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalCaseStatusIcon(bool closed, QWidget* parent = nullptr);

    bool isClosed() const { return closed_; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool closed_;
};

// A case as the timeline names it: reason, veterinarian, admission (and check-out) time, and a
// button that shows the case read-only.
class MedicalCaseHeader : public QWidget
{
    Q_OBJECT
public:
    MedicalCaseHeader(const MedicalCase& medicalCase, const std::shared_ptr<const MovraUserHuman>& veterinarian,
                      std::function<void(const MedicalCaseId&)> openReadOnly, QWidget* parent = nullptr);

    // The line under the reason, as text (the icons left out).
    QString detailText() const { return detailText_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString detailText_;
};

// What the list passes on to the widgets it makes.
struct MedicalTreatmentListOptions
{
    std::optional<MedicalTreatmentId> medicalTreatmentId;
    TreatmentsScrollController* scrollController = nullptr;
    TreatmentTimelineActions actions;
    // For the list items; empty: built from the repositories above.
    std::shared_ptr<TreatmentTimelineSource> itemSource;
    OmbrixRepositories ombrix;
    // Empty: the application's change stream provided above.
    StateHolder<ChangeStreamState>* changeStream = nullptr;
};

// The scrolling timeline: one section per group with its day (and case when it changes) header,
// a pinned header naming what is at the top, scrolling to a treatment (with a cover while the
// target's group is still being read), and on a large display the Ombrix side panel.
class MedicalTreatmentListView : public QWidget
{
    Q_OBJECT
public:
    MedicalTreatmentListView(MedicalTreatmentsCubit& cubit, MedicalTreatmentListOptions options,
                             QWidget* parent = nullptr);
    ~MedicalTreatmentListView() override;

    QScrollArea* scrollArea() const { return scrollArea_; }
    QWidget* pinnedHeader() const { return pinnedHeader_; }
    QWidget* loadingCover() const { return cover_; }
    // Null unless the display is large.
    OmbrixWrapper* ombrixPanel() const { return ombrix_; }
    QWidget* sectionAt(int index) const;
    int sectionCount() const { return static_cast<int>(sections_.size()); }
    MedicalTreatmentListItem* itemFor(const MedicalTreatmentId& id) const;

    // Scrolls to the treatment and makes it the active one; a treatment not read yet becomes
    // the pending target.
    void scrollToTreatment(const MedicalTreatmentId& id, bool animate = true);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section
    {
        GroupedMedicalTreatments group;
        std::optional<MedicalCaseId> previousCaseId;
        QWidget* widget = nullptr;
        std::vector<QPointer<MedicalTreatmentListItem>> items;
    };

    void rebuildSections(const QList<GroupedMedicalTreatments>& groups);
    Section buildSection(const GroupedMedicalTreatments& group, int index,
                         const std::optional<MedicalCaseId>& previousCaseId);
    QWidget* buildDayHeader(const GroupedMedicalTreatments& group, bool withCase, QWidget* parent);
    void rebuildPinnedHeader(const std::optional<StickyCaseInfo>& info);
    void updateSidePanel();

    QPointer<MedicalTreatmentsCubit> cubit_;
    MedicalTreatmentListOptions options_;
    QWidget* listArea_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QWidget* pinnedHeader_ = nullptr;
    QVBoxLayout* pinnedLayout_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QVBoxLayout* sectionsLayout_ = nullptr;
    QWidget* cover_ = nullptr;
    QWidget* sideGap_ = nullptr;
    OmbrixWrapper* ombrix_ = nullptr;
    std::vector<Section> sections_;
    // A scroll asked for while the list was hidden (another tab, say); tried when it is shown.
    std::optional<std::pair<MedicalTreatmentId, bool>> hiddenScroll_;
};

} // namespace movra
