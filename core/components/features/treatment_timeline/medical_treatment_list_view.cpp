#include "core/components/features/treatment_timeline/medical_treatment_list_view.h"

#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/display_texts/display_texts.h"
#include "core/components/features/treatment_timeline/medical_treatment_list_item.h"
#include "core/components/features/treatment_timeline/treatments_scroll_controller.h"
#include "core/components/sliver_header/sliver_dynamic_header.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/icons/icon_font.h"
#include "core/design/layout/scroll_controller.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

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

MedicalCaseStatusIcon::MedicalCaseStatusIcon(bool closed, QWidget* parent)
    : QWidget(parent)
    , closed_(closed)
{
    setObjectName(closed ? QStringLiteral("caseClosedIcon") : QStringLiteral("caseOpenedIcon"));
    setFixedSize(16, 16);
}

void MedicalCaseStatusIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    IconFont::paint(painter, QRectF(rect()), closed_ ? kCaseClosedGlyph : kCaseOpenedGlyph,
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
    detailText_ = vetName + QStringLiteral(" | ") + admitted;
    if (medicalCase.state == MedicalCaseStatus::checkedOut && medicalCase.checkOutDateUtc) {
        const QString checkedOut = timeAndDate(*medicalCase.checkOutDateUtc);
        details->addWidget(new MovraText(QStringLiteral(" | "), TextLevel::bodySmall, this));
        details->addWidget(new MedicalCaseStatusIcon(true, this));
        details->addWidget(new MovraText(checkedOut, TextLevel::bodySmall, this));
        detailText_ += QStringLiteral(" | ") + checkedOut;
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
    , cubit_(&cubit)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("medicalTreatmentListView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    listArea_ = new QWidget(this);
    stack_ = new QStackedLayout(listArea_);
    stack_->setStackingMode(QStackedLayout::StackAll);

    auto* column = new QWidget(listArea_);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    pinnedHeader_ = new QWidget(column);
    pinnedHeader_->setObjectName(QStringLiteral("pinnedCaseHeader"));
    fillWithListBackground(pinnedHeader_);
    pinnedLayout_ = new QVBoxLayout(pinnedHeader_);
    pinnedLayout_->setContentsMargins(0, 0, 0, 8);
    columnLayout->addWidget(pinnedHeader_);

    scrollArea_ = new QScrollArea(column);
    scrollArea_->setObjectName(QStringLiteral("treatmentScrollArea"));
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scrollArea_);
    sectionsLayout_ = new QVBoxLayout(content);
    sectionsLayout_->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->setSpacing(0);
    sectionsLayout_->addStretch();
    scrollArea_->setWidget(content);
    columnLayout->addWidget(scrollArea_, 1);
    stack_->addWidget(column);
    // Scrolling the list also drives the surrounding page's primary controller, when it has one.
    if (auto* primary = findProvided<ScrollController>(parent)) {
        auto* subordinate = new SubordinateScrollController(primary);
        subordinate->setParent(this);
        subordinate->attach(scrollArea_);
    }

    cover_ = new QWidget(listArea_);
    cover_->setObjectName(QStringLiteral("treatmentLoadingCover"));
    fillWithListBackground(cover_);
    auto* coverLayout = new QVBoxLayout(cover_);
    coverLayout->addStretch();
    coverLayout->addWidget(
        new MovraProgressIndicator(false, std::nullopt, L10n::current().common_loading_label(), cover_), 0,
        Qt::AlignHCenter);
    coverLayout->addStretch();
    stack_->addWidget(cover_);
    stack_->setCurrentWidget(cover_);
    row->addWidget(listArea_, 1);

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
        [this](bool covered) { cover_->setVisible(covered); });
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

    if (options_.scrollController) {
        const QPointer<MedicalTreatmentListView> self(this);
        options_.scrollController->setCallback(this, [self](const MedicalTreatmentId& id) {
            if (self) {
                self->scrollToTreatment(id, true);
            }
        });
    }
    if (options_.medicalTreatmentId) {
        QTimer::singleShot(0, this, [this] { scrollToTreatment(*options_.medicalTreatmentId, true); });
    }
    updateSidePanel();
}

MedicalTreatmentListView::~MedicalTreatmentListView()
{
    if (options_.scrollController) {
        options_.scrollController->clearCallback(this);
    }
}

QWidget* MedicalTreatmentListView::sectionAt(int index) const
{
    return index >= 0 && index < sectionCount() ? sections_[static_cast<std::size_t>(index)].widget : nullptr;
}

MedicalTreatmentListItem* MedicalTreatmentListView::itemFor(const MedicalTreatmentId& id) const
{
    for (const Section& section : sections_) {
        for (const auto& item : section.items) {
            if (item && item->treatmentId() == id) {
                return item;
            }
        }
    }
    return nullptr;
}

void MedicalTreatmentListView::rebuildSections(const QList<GroupedMedicalTreatments>& groups)
{
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        std::optional<MedicalCaseId> previousCaseId;
        if (i > 0) {
            previousCaseId = groups.at(i - 1).medicalCase.id;
        }
        if (index < sections_.size() && sections_[index].group == groups.at(i) &&
            sections_[index].previousCaseId == previousCaseId) {
            continue;
        }
        Section fresh = buildSection(groups.at(i), static_cast<int>(i), previousCaseId);
        sectionsLayout_->insertWidget(static_cast<int>(i), fresh.widget);
        if (index < sections_.size()) {
            QWidget* old = sections_[index].widget;
            sectionsLayout_->removeWidget(old);
            old->hide();
            old->deleteLater();
            sections_[index] = std::move(fresh);
        } else {
            sections_.push_back(std::move(fresh));
        }
    }
    while (sections_.size() > static_cast<std::size_t>(groups.size())) {
        QWidget* old = sections_.back().widget;
        sectionsLayout_->removeWidget(old);
        old->hide();
        old->deleteLater();
        sections_.pop_back();
    }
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
    bodyLayout->setSpacing(8);
    for (const MedicalTreatmentRecord& record : group.medicalTreatments) {
        auto* item = new MedicalTreatmentListItem(record, options_.actions, options_.itemSource, body,
                                                  options_.changeStream);
        bodyLayout->addWidget(item);
        section.items.emplace_back(item);
    }

    if (index == 0) {
        // The pinned header names the first group from the start.
        body->setParent(scrollArea_->widget());
        body->setObjectName(QStringLiteral("treatmentGroup"));
        section.widget = body;
        return section;
    }
    const bool withCase = !previousCaseId || *previousCaseId != group.medicalCase.id;
    QWidget* header = buildDayHeader(group, withCase, nullptr);
    const StickyCaseInfo info{group.day, group.medicalCase, group.veterinarian};
    const QPointer<MedicalTreatmentsCubit> cubit = cubit_;
    auto* sliver = new SliverDynamicHeader(
        header, body,
        [cubit, info](SliverDynamicHeaderState state) {
            if (!cubit) {
                return;
            }
            if (state == SliverDynamicHeaderState::hidden) {
                cubit->addStickyCase(info);
            } else {
                cubit->removeStickyCase();
            }
        },
        scrollArea_->widget());
    sliver->setObjectName(QStringLiteral("treatmentGroup"));
    section.widget = sliver;
    return section;
}

QWidget* MedicalTreatmentListView::buildDayHeader(const GroupedMedicalTreatments& group, bool withCase,
                                                  QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("treatmentGroupHeader"));
    fillWithListBackground(header);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 8, 0, 8);
    if (withCase) {
        layout->addWidget(
            new MedicalCaseHeader(group.medicalCase, group.veterinarian, options_.actions.openMedicalCaseReadOnly, header));
    }
    auto* day = new MovraText(group.day, TextLevel::headlineSmall, header);
    day->setObjectName(QStringLiteral("treatmentGroupDay"));
    layout->addWidget(day);
    return header;
}

void MedicalTreatmentListView::rebuildPinnedHeader(const std::optional<StickyCaseInfo>& info)
{
    while (QLayoutItem* item = pinnedLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    pinnedHeader_->setVisible(info.has_value());
    if (!info) {
        return;
    }
    pinnedLayout_->addWidget(
        new MedicalCaseHeader(info->medicalCase, info->veterinarian, options_.actions.openMedicalCaseReadOnly,
                              pinnedHeader_));
    auto* day = new MovraText(info->day, TextLevel::headlineSmall, pinnedHeader_);
    day->setObjectName(QStringLiteral("pinnedDay"));
    pinnedLayout_->addWidget(day);
}

void MedicalTreatmentListView::scrollToTreatment(const MedicalTreatmentId& id, bool animate)
{
    if (!cubit_) {
        return;
    }
    const QList<GroupedMedicalTreatments>& groups = cubit_->state().groupedMedicalTreatments;
    qsizetype groupIndex = -1;
    for (qsizetype g = 0; g < groups.size() && groupIndex < 0; ++g) {
        for (const MedicalTreatmentRecord& record : groups.at(g).medicalTreatments) {
            if (record.medicalTreatment.id == id) {
                groupIndex = g;
                break;
            }
        }
    }
    if (groupIndex < 0) {
        // Not read yet: the target waits in the timeline's state and is tried again as groups
        // are appended (the cover hides the list meanwhile).
        cubit_->setScrollToTreatmentId(id);
        return;
    }
    if (!isVisible()) {
        // Waiting for frames would spin for as long as the list stays hidden.
        hiddenScroll_ = std::make_pair(id, animate);
        return;
    }
    MedicalTreatmentListItem* item = itemFor(id);
    if (!item || !item->isVisible()) {
        // The list has not been laid out yet: try again after the next frame.
        QTimer::singleShot(kFrameMs, this, [this, id, animate] { scrollToTreatment(id, animate); });
        return;
    }
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    const int target = std::clamp(item->mapTo(scrollArea_->widget(), QPoint(0, 0)).y(), bar->minimum(), bar->maximum());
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
    cubit_->setScrollToTreatmentId(std::nullopt);
    cubit_->setActiveTreatmentId(id);
}

void MedicalTreatmentListView::updateSidePanel()
{
    const bool large = displaySizeOf(this) == DisplaySize::large;
    if (large && !ombrix_ && cubit_) {
        sideGap_ = new QWidget(this);
        sideGap_->setFixedWidth(kSidePanelGap);
        ombrix_ = new OmbrixWrapper(*cubit_, options_.ombrix, this);
        ombrix_->setFixedWidth(kSidePanelWidth);
        auto* row = static_cast<QHBoxLayout*>(layout());
        row->addWidget(sideGap_);
        row->addWidget(ombrix_);
    } else if (!large && ombrix_) {
        ombrix_->hide();
        ombrix_->deleteLater();
        ombrix_ = nullptr;
        sideGap_->hide();
        sideGap_->deleteLater();
        sideGap_ = nullptr;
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
    if (hiddenScroll_) {
        const auto [id, animate] = *hiddenScroll_;
        hiddenScroll_.reset();
        QTimer::singleShot(0, this, [this, id, animate] { scrollToTreatment(id, animate); });
    }
}

} // namespace movra
