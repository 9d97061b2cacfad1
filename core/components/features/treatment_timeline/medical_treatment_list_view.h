#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/components/change_stream/change_stream_state.h"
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

    bool isClosed() const { return m_closed; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_closed;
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
    QString detailText() const { return m_detailText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_detailText;
};

// "Please wait" with a progress indicator in the middle. The indicator is made when the display is
// first shown: a timeline read at once replaces it before that.
class TimelineProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TimelineProgress(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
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
//
// A patient's record may hold hundreds of treatments, each a tree of widgets. The list builds
// them in order from the top, only as far as the view (or a scroll, a jump or the keyboard)
// reaches; below the last one built stands one block as tall as the rest is expected to be, so
// the scroll bar tells the length of the whole record. What is built stays built: scrolling
// down adds treatments below the ones on screen and never moves them.
class MedicalTreatmentListView : public QWidget
{
    Q_OBJECT
public:
    MedicalTreatmentListView(MedicalTreatmentsCubit& cubit, MedicalTreatmentListOptions options,
                             QWidget* parent = nullptr);
    ~MedicalTreatmentListView() override;

    QScrollArea* scrollArea() const { return m_scrollArea; }
    QWidget* pinnedHeader() const { return m_pinnedHeader; }
    QWidget* loadingCover() const { return m_cover; }
    // Null unless the display is large.
    OmbrixWrapper* ombrixPanel() const { return m_ombrix; }
    // The sections built so far (a section is built with its first treatment).
    QWidget* sectionAt(int index) const;
    int sectionCount() const { return static_cast<int>(m_sections.size()); }
    // Null while the treatment is not built.
    MedicalTreatmentListItem* itemFor(const MedicalTreatmentId& id) const;
    int builtItemCount() const { return static_cast<int>(m_built.size()); }
    // The block that stands for the treatments not built yet; hidden once all are.
    QWidget* unbuiltRest() const { return m_rest; }

    // Scrolls to the treatment and makes it the active one; a treatment not read yet becomes
    // the pending target.
    void scrollToTreatment(const MedicalTreatmentId& id, bool animate = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section
    {
        GroupedMedicalTreatments group;
        std::optional<MedicalCaseId> previousCaseId;
        QWidget* widget = nullptr;
        QWidget* body = nullptr;
        QVBoxLayout* bodyLayout = nullptr;
        // The first items of the group, in order; only the last section may lack some.
        std::vector<QPointer<MedicalTreatmentListItem>> items;

        bool isComplete() const { return items.size() >= static_cast<std::size_t>(group.medicalTreatments.size()); }
    };

    void rebuildSections(const QList<GroupedMedicalTreatments>& groups);
    Section buildSection(const GroupedMedicalTreatments& group, int index,
                         const std::optional<MedicalCaseId>& previousCaseId);
    QWidget* buildDayHeader(const GroupedMedicalTreatments& group, bool withCase, QWidget* parent);
    void rebuildPinnedHeader(const std::optional<StickyCaseInfo>& info);
    // Pins the group whose rows are at the top of the view.
    void updatePinned();
    void updateSidePanel();

    // Builds the next treatment in list order (and its section when it is the group's first);
    // false when all are built.
    bool buildNext();
    void appendItem(Section& section);
    void placeSection(Section& section, int index);
    // Shows a widget added to the shown list, at the width it will have.
    void reveal(QWidget* widget);
    bool hasUnbuilt() const;
    // Builds treatments until the view is covered from the current scroll position; false when
    // the list is not shown (or is being filled already).
    bool fill();
    // Builds the treatments up to the given one (group, position in the group).
    void buildThrough(qsizetype group, qsizetype item);
    // Lays out the built treatments now rather than over the next turns of the event loop.
    void layOutNow();
    // The height a widget asks for at the given width.
    static int heightAt(QWidget* widget, int width);
    // The height of what is built at the given width.
    int builtHeight(int width) const;
    void updateRest(int builtHeight);
    // The keyboard reached the treatments not built yet: forward, the next one that takes the
    // focus is built and focused; backward (from after the list), the last one.
    void enterRest(bool forward);
    // Change events about a treatment that is not built yet: it hears of them when it is.
    void notePending(const ChangeEvent& event);

    QPointer<MedicalTreatmentsCubit> m_cubit;
    MedicalTreatmentListOptions m_options;
    QWidget* m_listArea = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_pinnedHeader = nullptr;
    QVBoxLayout* m_pinnedLayout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    QWidget* m_rest = nullptr;
    QWidget* m_cover = nullptr;
    QWidget* m_sideGap = nullptr;
    OmbrixWrapper* m_ombrix = nullptr;
    QList<GroupedMedicalTreatments> m_groups;
    std::vector<Section> m_sections;
    QHash<QString, QPointer<MedicalTreatmentListItem>> m_built;
    // Built since the list was last laid out.
    std::vector<QPointer<MedicalTreatmentListItem>> m_unlaid;
    // The last update or the deletion heard for a treatment not built yet, by its identifier.
    QHash<QString, ChangeEvent> m_pending;
    bool m_filling = false;
    bool m_fillAgain = false;
    // A scroll asked for while the list was hidden (another tab, say); tried when it is shown.
    std::optional<std::pair<MedicalTreatmentId, bool>> m_hiddenScroll;
};

} // namespace movra
