#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/display_texts/display_texts.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_item.h"
#include "core/components/features/treatment_timeline/treatment_cubit.h"
#include "core/components/features/treatment_timeline/treatments_scroll_controller.h"
#include "core/components/sliver_header/sliver_dynamic_header.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/focus/screen_order.h"
#include "core/design/icons/icon_font.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/layout/scroll_controller.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace movra {

namespace {

constexpr IconGlyph kCaseClosedGlyph = 0xE083;
constexpr IconGlyph kCaseOpenedGlyph = 0xE08F;
constexpr IconGlyph kShowDetailsGlyph = 0xE011;
constexpr int kSidePanelWidth = 360;
constexpr int kSidePanelGap = 16;
constexpr int kScrollDurationMs = 250;
// A retry waits about one frame for the list to be laid out.
constexpr int kFrameMs = 16;
// The gap below each treatment of a group.
constexpr int kItemGap = 8;
// The height of a treatment not measured yet: its collapsed line.
constexpr int kEstimatedItemHeight = 68;

QString timeAndDate(const DateTime& value)
{
    const QDateTime at = value.toQDateTime();
    return QStringLiteral(" ") + DateTimeExtension::formattedTime(at) + QStringLiteral(" - ") +
           DateTimeExtension::formattedDate(at);
}

// One background for the pinned header, the group headers and the cover.
void fillWithListBackground(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(movraOf(widget).color.background));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QEasingCurve easeInOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

TimelineProgress::TimelineProgress(QWidget* parent) : QWidget(parent) {}

void TimelineProgress::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (layout()) {
        return;
    }
    auto* box = new QVBoxLayout(this);
    box->addStretch();
    auto* indicator = new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label(), this);
    box->addWidget(indicator, 0, Qt::AlignHCenter);
    box->addStretch();
    indicator->show();
    // In place for the frame about to be painted.
    box->activate();
}

MedicalCaseStatusIcon::MedicalCaseStatusIcon(bool closed, QWidget* parent) : QWidget(parent), m_closed(closed)
{
    setObjectName(closed ? QStringLiteral("caseClosedIcon") : QStringLiteral("caseOpenedIcon"));
    setFixedSize(16, 16);
}

void MedicalCaseStatusIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    IconFont::paint(painter, QRectF(rect()), m_closed ? kCaseClosedGlyph : kCaseOpenedGlyph,
                    QColor::fromRgba(movraOf(this).color.textSecondary));
}

MedicalCaseHeader::MedicalCaseHeader(const MedicalCase& medicalCase,
                                     const std::shared_ptr<const MovraUserHuman>& veterinarian,
                                     std::function<void(const MedicalCaseId&)> openReadOnly, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("medicalCaseHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);

    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* reason = new MovraText(medicalCase.reason, TextLevel::bodyMedium, this);
    reason->setObjectName(QStringLiteral("caseReason"));
    column->addWidget(reason);

    auto* details = new QHBoxLayout();
    details->setSpacing(0);
    const QString vetName = veterinarian ? displayName(*veterinarian) : QString();
    const QString admitted = timeAndDate(medicalCase.medicalCaseDateUtc);
    details->addWidget(new MovraText(vetName, TextLevel::bodySmall, this));
    details->addWidget(new MovraText(QStringLiteral(" | "), TextLevel::bodySmall, this));
    details->addWidget(new MedicalCaseStatusIcon(false, this));
    details->addWidget(new MovraText(admitted, TextLevel::bodySmall, this));
    m_detailText = vetName + QStringLiteral(" | ") + admitted;
    if (medicalCase.state == MedicalCaseStatus::checkedOut && medicalCase.checkOutDateUtc) {
        const QString checkedOut = timeAndDate(*medicalCase.checkOutDateUtc);
        details->addWidget(new MovraText(QStringLiteral(" | "), TextLevel::bodySmall, this));
        details->addWidget(new MedicalCaseStatusIcon(true, this));
        details->addWidget(new MovraText(checkedOut, TextLevel::bodySmall, this));
        m_detailText += QStringLiteral(" | ") + checkedOut;
    }
    details->addStretch();
    column->addLayout(details);
    row->addLayout(column, 1);

    const MedicalCaseId caseId = medicalCase.id;
    auto* info = MovraButton::link(MovraButtonOptions()
                                       .withIcon(kShowDetailsGlyph)
                                       .withTooltip(L10n::current().tooltip_info_owner_patient())
                                       .withOnPressed([openReadOnly = std::move(openReadOnly), caseId] {
                                           if (openReadOnly) {
                                               openReadOnly(caseId);
                                           }
                                       }),
                                   this);
    info->setObjectName(QStringLiteral("caseDetailsButton"));
    row->addWidget(info, 0, Qt::AlignTop);
}

void MedicalCaseHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(movraOf(this).color.surfaceVariant));
}

MedicalTreatmentListView::MedicalTreatmentListView(MedicalTreatmentsCubit& cubit, MedicalTreatmentListOptions options,
                                                   QWidget* parent)
    : QWidget(parent)
    , m_cubit(&cubit)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("medicalTreatmentListView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_listArea = new QWidget(this);
    m_stack = new QStackedLayout(m_listArea);
    m_stack->setStackingMode(QStackedLayout::StackAll);

    auto* column = new QWidget(m_listArea);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    m_pinnedHeader = new QWidget(column);
    m_pinnedHeader->setObjectName(QStringLiteral("pinnedCaseHeader"));
    fillWithListBackground(m_pinnedHeader);
    m_pinnedLayout = new QVBoxLayout(m_pinnedHeader);
    m_pinnedLayout->setContentsMargins(0, 0, 0, 8);
    columnLayout->addWidget(m_pinnedHeader);

    // The cards keep a gap to the scroll bar while it shows, as the dialogs' forms do.
    m_scrollArea = new GappedScrollArea(column);
    m_scrollArea->setObjectName(QStringLiteral("treatmentScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(m_scrollArea);
    m_sectionsLayout = new QVBoxLayout(m_content);
    m_sectionsLayout->setContentsMargins(0, 0, 0, 0);
    m_sectionsLayout->setSpacing(0);
    // Where the treatments not built yet would stand. The keyboard stops here on its way
    // through the list, and the treatment it comes to is built then.
    m_rest = new QWidget(m_content);
    m_rest->setObjectName(QStringLiteral("unbuiltTreatments"));
    m_rest->setFocusPolicy(Qt::TabFocus);
    m_rest->setFixedHeight(0);
    m_rest->installEventFilter(this);
    m_sectionsLayout->addWidget(m_rest);
    m_sectionsLayout->addStretch();
    m_scrollArea->setWidget(m_content);
    m_content->installEventFilter(this);
    m_scrollArea->viewport()->installEventFilter(this);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        fill();
        updatePinned();
    });
    columnLayout->addWidget(m_scrollArea, 1);
    m_stack->addWidget(column);
    // Scrolling the list also drives the surrounding page's primary controller, when it has one.
    if (auto* primary = findProvided<ScrollController>(parent)) {
        auto* subordinate = new SubordinateScrollController(primary);
        subordinate->setParent(this);
        subordinate->attach(m_scrollArea);
    }

    m_cover = new TimelineProgress(m_listArea);
    m_cover->setObjectName(QStringLiteral("treatmentLoadingCover"));
    fillWithListBackground(m_cover);
    m_stack->addWidget(m_cover);
    m_stack->setCurrentWidget(m_cover);
    row->addWidget(m_listArea, 1);

    // A treatment not built yet follows no change of its own; what it would have heard is kept
    // for it until it is built.
    StateHolder<ChangeStreamState>* changes = m_options.changeStream;
    if (!changes) {
        changes = findProvided<ChangeStreamBloc>(parent);
    }
    if (changes) {
        listenTo<ChangeStreamState>(
            *changes, this,
            [this](const ChangeStreamState&, const ChangeStreamState& current) { notePending(*current.changeEvent); },
            [](const ChangeStreamState& previous, const ChangeStreamState& current) {
                return current.changeEvent && !(previous.changeEvent == current.changeEvent);
            });
    }
    buildFrom<MedicalTreatmentsState>(
        cubit, this, [this](const MedicalTreatmentsState& state) { rebuildSections(state.groupedMedicalTreatments); },
        [](const MedicalTreatmentsState& previous, const MedicalTreatmentsState& current) {
            return !(previous.groupedMedicalTreatments == current.groupedMedicalTreatments);
        });
    selectFrom<MedicalTreatmentsState>(
        cubit, this,
        [](const MedicalTreatmentsState& state) -> std::optional<StickyCaseInfo> {
            if (state.stickyCases.isEmpty()) {
                return std::nullopt;
            }
            return state.stickyCases.last();
        },
        [this](const std::optional<StickyCaseInfo>& info) { rebuildPinnedHeader(info); });
    selectFrom<MedicalTreatmentsState>(
        cubit, this,
        [](const MedicalTreatmentsState& state) {
            return state.scrollToTreatmentId.has_value() && !state.hasAllTreatmentsLoaded;
        },
        [this](bool covered) { m_cover->setVisible(covered); });
    // A pending target is tried again whenever the groups change (a group was appended).
    listenTo<MedicalTreatmentsState>(
        cubit, this,
        [this](const MedicalTreatmentsState&, const MedicalTreatmentsState& current) {
            if (current.scrollToTreatmentId) {
                scrollToTreatment(*current.scrollToTreatmentId, false);
            }
        },
        [](const MedicalTreatmentsState& previous, const MedicalTreatmentsState& current) {
            return !(previous.groupedMedicalTreatments == current.groupedMedicalTreatments);
        });

    if (m_options.scrollController) {
        const QPointer<MedicalTreatmentListView> self(this);
        m_options.scrollController->setCallback(this, [self](const MedicalTreatmentId& id) {
            if (self) {
                self->scrollToTreatment(id, true);
            }
        });
    }
    if (m_options.medicalTreatmentId) {
        QTimer::singleShot(0, this, [this] { scrollToTreatment(*m_options.medicalTreatmentId, true); });
    }
    updateSidePanel();
}

MedicalTreatmentListView::~MedicalTreatmentListView()
{
    if (m_options.scrollController) {
        m_options.scrollController->clearCallback(this);
    }
}

QWidget* MedicalTreatmentListView::sectionAt(int index) const
{
    return index >= 0 && index < sectionCount() ? m_sections[static_cast<std::size_t>(index)].widget : nullptr;
}

MedicalTreatmentListItem* MedicalTreatmentListView::itemFor(const MedicalTreatmentId& id) const
{
    return m_built.value(id.value());
}

void MedicalTreatmentListView::rebuildSections(const QList<GroupedMedicalTreatments>& groups)
{
    m_groups = groups;
    const std::size_t builtSections = m_sections.size();
    for (qsizetype i = 0; i < groups.size() && static_cast<std::size_t>(i) < builtSections; ++i) {
        const auto index = static_cast<std::size_t>(i);
        std::optional<MedicalCaseId> previousCaseId;
        if (i > 0) {
            previousCaseId = groups.at(i - 1).medicalCase.id;
        }
        Section& old = m_sections[index];
        if (old.group == groups.at(i) && old.previousCaseId == previousCaseId) {
            continue;
        }
        // Built again as far as it was: whole, unless it is the last one built.
        const bool whole = old.isComplete() || index + 1 < builtSections;
        const std::size_t count = old.items.size();
        Section fresh = buildSection(groups.at(i), static_cast<int>(i), previousCaseId);
        QWidget* gone = old.widget;
        for (const auto& item : old.items) {
            if (item) {
                m_built.remove(item->treatmentId().value());
            }
        }
        m_sectionsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
        old = std::move(fresh);
        placeSection(old, static_cast<int>(i));
        while (!old.isComplete() && (whole || old.items.size() < count)) {
            appendItem(old);
        }
        if (m_content->isVisible() && !old.widget->isVisible()) {
            reveal(old.widget);
        }
    }
    while (m_sections.size() > static_cast<std::size_t>(groups.size())) {
        Section& old = m_sections.back();
        for (const auto& item : old.items) {
            if (item) {
                m_built.remove(item->treatmentId().value());
            }
        }
        m_sectionsLayout->removeWidget(old.widget);
        old.widget->hide();
        old.widget->deleteLater();
        m_sections.pop_back();
    }
    if (!fill() && !m_filling) {
        updateRest(builtHeight(m_scrollArea->viewport()->width()));
    }
    updatePinned();
}

MedicalTreatmentListView::Section MedicalTreatmentListView::buildSection(
    const GroupedMedicalTreatments& group, int index, const std::optional<MedicalCaseId>& previousCaseId)
{
    Section section;
    section.group = group;
    section.previousCaseId = previousCaseId;

    auto* body = new QWidget();
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(kItemGap);
    section.body = body;
    section.bodyLayout = bodyLayout;

    if (index == 0) {
        // The pinned header names the first group from the start.
        body->setParent(m_content);
        body->setObjectName(QStringLiteral("treatmentGroup"));
        section.widget = body;
        return section;
    }
    const bool withCase = !previousCaseId || *previousCaseId != group.medicalCase.id;
    QWidget* header = buildDayHeader(group, withCase, nullptr);
    // The pinned header follows from where the sections stand (updatePinned), not from the
    // headers' own reports: a jump or a rebuild passes headers without a report in order.
    auto* sliver = new SliverDynamicHeader(header, body, {}, m_content);
    sliver->setObjectName(QStringLiteral("treatmentGroup"));
    section.widget = sliver;
    return section;
}

void MedicalTreatmentListView::placeSection(Section& section, int index)
{
    m_sectionsLayout->insertWidget(index, section.widget);
}

void MedicalTreatmentListView::reveal(QWidget* widget)
{
    // Qt would show it only after this turn, and lay it out once more then; shown at its own
    // size (a new widget is 100 pixels wide) it would lay out its texts for nothing.
    const int width = m_scrollArea->viewport()->width();
    widget->resize(width, heightAt(widget, width));
    widget->show();
}

void MedicalTreatmentListView::appendItem(Section& section)
{
    const MedicalTreatmentRecord& record =
        section.group.medicalTreatments.at(static_cast<qsizetype>(section.items.size()));
    auto* item = new MedicalTreatmentListItem(record, m_options.actions, m_options.itemSource, section.body,
                                              m_options.changeStream);
    section.bodyLayout->addWidget(item);
    section.items.emplace_back(item);
    m_built.insert(record.medicalTreatment.id.value(), item);
    m_unlaid.emplace_back(item);
    // What the item would have heard, had it been built: an update re-reads it, a deletion
    // shows it deleted.
    const auto heard = m_pending.constFind(record.medicalTreatment.id.value());
    if (heard != m_pending.cend()) {
        const ChangeEvent event = *heard;
        m_pending.erase(heard);
        item->cubit()->refresh(event);
    }
    // The section's height is measured before it is laid out again.
    section.body->updateGeometry();
    if (section.widget->isVisible()) {
        reveal(item);
    } else if (m_content->isVisible()) {
        reveal(section.widget);
    }
}

bool MedicalTreatmentListView::hasUnbuilt() const
{
    if (m_sections.empty()) {
        return !m_groups.isEmpty();
    }
    return !m_sections.back().isComplete() || m_sections.size() < static_cast<std::size_t>(m_groups.size());
}

bool MedicalTreatmentListView::buildNext()
{
    while (m_sections.empty() || m_sections.back().isComplete()) {
        const auto index = static_cast<qsizetype>(m_sections.size());
        if (index >= m_groups.size()) {
            return false;
        }
        std::optional<MedicalCaseId> previousCaseId;
        if (index > 0) {
            previousCaseId = m_groups.at(index - 1).medicalCase.id;
        }
        m_sections.push_back(buildSection(m_groups.at(index), static_cast<int>(index), previousCaseId));
        placeSection(m_sections.back(), static_cast<int>(index));
        if (m_sections.back().group.medicalTreatments.isEmpty() && m_content->isVisible()) {
            // A group none of whose treatments could be read still shows its header.
            reveal(m_sections.back().widget);
        }
    }
    appendItem(m_sections.back());
    return true;
}

void MedicalTreatmentListView::buildThrough(qsizetype group, qsizetype item)
{
    const auto reached = [&] {
        const auto g = static_cast<std::size_t>(group);
        return m_sections.size() > g && m_sections[g].items.size() > static_cast<std::size_t>(item);
    };
    bool built = false;
    while (!reached() && buildNext()) {
        built = true;
    }
    if (built) {
        updateRest(builtHeight(m_scrollArea->viewport()->width()));
        layOutNow();
    }
}

int MedicalTreatmentListView::heightAt(QWidget* widget, int width)
{
    const int forWidth = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return std::max(forWidth >= 0 ? forWidth : widget->sizeHint().height(), widget->minimumHeight());
}

int MedicalTreatmentListView::builtHeight(int width) const
{
    int height = 0;
    for (const Section& section : m_sections) {
        if (!section.widget->isHidden()) {
            height += heightAt(section.widget, width);
        }
    }
    return height;
}

bool MedicalTreatmentListView::fill()
{
    QWidget* viewport = m_scrollArea->viewport();
    if (m_filling) {
        // The view changed its size while the list grew (the scroll bar came or went): the list
        // is measured again at the new size once this round ends.
        m_fillAgain = true;
        return false;
    }
    if (!viewport->isVisible()) {
        return false;
    }
    m_filling = true;
    // The side panel takes its width before the treatments are measured, so that they are laid
    // out once, at the width they keep.
    for (QWidget* widget : {static_cast<QWidget*>(this), m_listArea, m_scrollArea->parentWidget()}) {
        widget->layout()->activate();
    }
    const int width = viewport->width();
    const int wanted = m_scrollArea->verticalScrollBar()->value() + viewport->height();
    int height = builtHeight(width);
    while (height < wanted && buildNext()) {
        height = builtHeight(width);
    }
    updateRest(height);
    if (!m_unlaid.empty()) {
        layOutNow();
    }
    m_filling = false;
    // A bar that comes and goes with the height settles within two rounds.
    for (int round = 0; round < 2 && std::exchange(m_fillAgain, false); ++round) {
        fill();
    }
    m_fillAgain = false;
    return true;
}

void MedicalTreatmentListView::layOutNow()
{
    // Qt lays out one level of nested widgets per turn of the event loop, each level asking its
    // parent for another round. The new treatments are laid out at once, innermost widgets first,
    // and then the list from the top down, so that the frame painted next is the final one and a
    // jump finds its treatment in place.
    const std::function<void(QWidget*)> layOutInnermostFirst = [&](QWidget* widget) {
        for (QObject* child : widget->children()) {
            if (child->isWidgetType()) {
                layOutInnermostFirst(static_cast<QWidget*>(child));
            }
        }
        if (QLayout* layout = widget->layout()) {
            layout->activate();
        }
    };
    for (const QPointer<MedicalTreatmentListItem>& item : std::exchange(m_unlaid, {})) {
        if (item) {
            layOutInnermostFirst(item);
        }
    }
    // Up to the sections, so that the list knows its height and the scroll range is right ...
    for (const Section& section : m_sections) {
        section.body->layout()->activate();
        section.widget->layout()->activate();
    }
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scrollArea, &request);
    // ... and down again: the sections in their places take their treatments along.
    m_sectionsLayout->activate();
    updatePinned();
}

void MedicalTreatmentListView::updatePinned()
{
    if (!m_cubit || m_sections.empty()) {
        return;
    }
    // The group whose treatments start at or above the top of the view: its own header has
    // left the view, and the rows under the pinned header are its rows until the next group's
    // header has left too. The sections stand in list order, so the walk stops at the first one
    // below; it costs a comparison per section above the top.
    const int top = m_scrollArea->verticalScrollBar()->value();
    qsizetype pinned = 0;
    for (std::size_t i = 1; i < m_sections.size(); ++i) {
        const Section& section = m_sections[i];
        if (section.widget->isHidden()) {
            break;
        }
        const int rowsTop = section.widget->y() + (section.body == section.widget ? 0 : section.body->y());
        if (rowsTop > top) {
            break;
        }
        pinned = static_cast<qsizetype>(i);
    }
    m_cubit->pinThrough(pinned);
}

void MedicalTreatmentListView::updateRest(int builtHeight)
{
    if (!hasUnbuilt()) {
        if (!m_rest->isHidden()) {
            m_rest->setFixedHeight(0);
            m_rest->hide();
        }
        return;
    }
    // The treatments to come count as tall as the built ones are on average.
    qsizetype remaining = 0;
    for (qsizetype i = static_cast<qsizetype>(m_sections.size()); i < m_groups.size(); ++i) {
        remaining += m_groups.at(i).medicalTreatments.size();
    }
    if (!m_sections.empty()) {
        remaining += m_sections.back().group.medicalTreatments.size() -
                     static_cast<qsizetype>(m_sections.back().items.size());
    }
    // Before any is measured, a guess: enough for the scroll bar to be there from the first
    // layout, so that the treatments are not laid out once without it and once with it.
    const qsizetype builtItems = m_built.size();
    const qsizetype height = builtItems > 0 ? builtHeight * remaining / builtItems : remaining * kEstimatedItemHeight;
    m_rest->setFixedHeight(static_cast<int>(std::min<qsizetype>(height, QWIDGETSIZE_MAX / 2)));
    if (m_rest->isHidden()) {
        m_rest->show();
    }
}

void MedicalTreatmentListView::enterRest(bool forward)
{
    QWidget* stop = nullptr;
    if (forward) {
        // The next treatment that takes the focus.
        while (!stop && buildNext()) {
            const QList<QWidget*> stops = tabStopsInScreenOrder(m_sections.back().items.back());
            stop = stops.isEmpty() ? nullptr : stops.first();
        }
    } else {
        while (buildNext()) {
        }
        QList<QWidget*> stops = tabStopsInScreenOrder(m_content);
        stops.removeAll(m_rest);
        stop = stops.isEmpty() ? nullptr : stops.last();
    }
    if (stop) {
        stop->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    } else {
        // Nothing more in the list takes the focus.
        focusOutOf(m_content, forward);
    }
    updateRest(builtHeight(m_scrollArea->viewport()->width()));
    layOutNow();
    if (stop) {
        m_scrollArea->ensureWidgetVisible(stop, 0, 0);
    }
}

void MedicalTreatmentListView::notePending(const ChangeEvent& event)
{
    if (event.changeType() != ChangeType::updated && event.changeType() != ChangeType::deleted) {
        return;
    }
    const QString& id = event.id().value();
    for (const GroupedMedicalTreatments& group : std::as_const(m_groups)) {
        for (const MedicalTreatmentRecord& record : group.medicalTreatments) {
            const QString& treatmentId = record.medicalTreatment.id.value();
            const bool concerns = id == treatmentId || (record.medicalCase && id == record.medicalCase->id.value());
            if (!concerns || m_built.contains(treatmentId)) {
                continue;
            }
            // A deletion is final; an update does not undo it.
            const auto known = m_pending.constFind(treatmentId);
            if (known != m_pending.cend() && known->changeType() == ChangeType::deleted) {
                continue;
            }
            m_pending.insert(treatmentId, event);
        }
    }
}

bool MedicalTreatmentListView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_content || watched == m_scrollArea->viewport()) && event->type() == QEvent::Resize) {
        fill();
        updatePinned();
    } else if (watched == m_rest && event->type() == QEvent::FocusIn) {
        // The focus passes on at once: the block itself is never seen to hold it.
        enterRest(static_cast<QFocusEvent*>(event)->reason() != Qt::BacktabFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* MedicalTreatmentListView::buildDayHeader(const GroupedMedicalTreatments& group, bool withCase, QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("treatmentGroupHeader"));
    fillWithListBackground(header);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 8, 0, 8);
    if (withCase) {
        layout->addWidget(new MedicalCaseHeader(group.medicalCase, group.veterinarian,
                                                m_options.actions.openMedicalCaseReadOnly, header));
    }
    auto* day = new MovraText(group.day, TextLevel::headlineSmall, header);
    day->setObjectName(QStringLiteral("treatmentGroupDay"));
    layout->addWidget(day);
    return header;
}

void MedicalTreatmentListView::rebuildPinnedHeader(const std::optional<StickyCaseInfo>& info)
{
    while (QLayoutItem* item = m_pinnedLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_pinnedHeader->setVisible(info.has_value());
    if (!info) {
        return;
    }
    auto* header = new MedicalCaseHeader(info->medicalCase, info->veterinarian,
                                         m_options.actions.openMedicalCaseReadOnly, m_pinnedHeader);
    m_pinnedLayout->addWidget(header);
    auto* day = new MovraText(info->day, TextLevel::headlineSmall, m_pinnedHeader);
    day->setObjectName(QStringLiteral("pinnedDay"));
    m_pinnedLayout->addWidget(day);
    if (m_pinnedHeader->isVisible()) {
        // The layout would show them only after this turn: the frame painted next would name
        // no day.
        m_pinnedLayout->activate();
        header->show();
        day->show();
    }
}

void MedicalTreatmentListView::scrollToTreatment(const MedicalTreatmentId& id, bool animate)
{
    if (!m_cubit) {
        return;
    }
    qsizetype groupIndex = -1;
    qsizetype itemIndex = -1;
    for (qsizetype g = 0; g < m_groups.size() && groupIndex < 0; ++g) {
        const QList<MedicalTreatmentRecord>& records = m_groups.at(g).medicalTreatments;
        for (qsizetype j = 0; j < records.size(); ++j) {
            if (records.at(j).medicalTreatment.id == id) {
                groupIndex = g;
                itemIndex = j;
                break;
            }
        }
    }
    if (groupIndex < 0) {
        // Not read yet: the target waits in the timeline's state and is tried again as groups
        // are appended (the cover hides the list meanwhile).
        m_cubit->setScrollToTreatmentId(id);
        return;
    }
    if (!isVisible()) {
        // Waiting for frames would spin for as long as the list stays hidden.
        m_hiddenScroll = std::make_pair(id, animate);
        return;
    }
    MedicalTreatmentListItem* item = itemFor(id);
    if (!item) {
        buildThrough(groupIndex, itemIndex);
        item = itemFor(id);
    }
    if (!item || !item->isVisible()) {
        // The list has not been laid out yet: try again after the next frame.
        QTimer::singleShot(kFrameMs, this, [this, id, animate] { scrollToTreatment(id, animate); });
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    const int target =
        std::clamp(item->mapTo(m_scrollArea->widget(), QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
    if (animate) {
        auto* animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(kScrollDurationMs);
        animation->setEasingCurve(easeInOut());
        animation->setStartValue(bar->value());
        animation->setEndValue(target);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        bar->setValue(target);
    }
    m_cubit->setScrollToTreatmentId(std::nullopt);
    m_cubit->setActiveTreatmentId(id);
}

void MedicalTreatmentListView::updateSidePanel()
{
    const bool large = displaySizeOf(this) == DisplaySize::large;
    if (large && !m_ombrix && m_cubit) {
        m_sideGap = new QWidget(this);
        m_sideGap->setFixedWidth(kSidePanelGap);
        m_ombrix = new OmbrixWrapper(*m_cubit, m_options.ombrix, this);
        m_ombrix->setFixedWidth(kSidePanelWidth);
        auto* row = static_cast<QHBoxLayout*>(layout());
        row->addWidget(m_sideGap);
        row->addWidget(m_ombrix);
    } else if (!large && m_ombrix) {
        m_ombrix->hide();
        m_ombrix->deleteLater();
        m_ombrix = nullptr;
        m_sideGap->hide();
        m_sideGap->deleteLater();
        m_sideGap = nullptr;
    }
}

void MedicalTreatmentListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateSidePanel();
}

void MedicalTreatmentListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSidePanel();
    fill();
    if (m_hiddenScroll) {
        // Before the first frame, so that it shows the treatment and its side panel at once.
        const auto [id, animate] = *m_hiddenScroll;
        m_hiddenScroll.reset();
        scrollToTreatment(id, animate);
    }
}

} // namespace movra
