/*
 * Builds what the combo box shows when opened: in full screen a headline and search field, then
 * the list host, then an optional footer action. buildOverlay sets up the frame and calls
 * rebuildList, which fills the host from the last snapshot with progress, an alert or the option
 * list. The list asks buildListRow for row widgets, while plain labels are painted through the
 * callbacks of paintedLabelRows. When only marks change, refreshRows updates the rows in place.
 * Reaching the last row leads to loadNextPage through maybeLoadMore.
 */
#include "core/components/combo_box/movra_combo_box_view.h"

// The overlay of the combo box view: its search field, the list host and the rows of the list.

#include "core/components/combo_box/movra_combo_box_list.h"
#include "core/components/combo_box/movra_combo_box_list_model.h"
#include "core/components/combo_box/movra_combo_box_rows.h"
#include "core/components/combo_box/movra_combo_box_view_parts.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/icons/movra_focus_indicator.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QPainter>
#include <QVBoxLayout>

namespace movra {

using namespace combo_box_view;

namespace {

// An empty widget of fixed height, used between parts of the overlay and as the header of a group
// that has no header widget.
QWidget* gap(int height, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

// A header box painted in the overlay's colour.
class SurfaceBox : public QWidget
{
public:
    SurfaceBox(QRgb color, QWidget* parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgba(m_color)); }

private:
    QRgb m_color;
};

} // namespace

// Expects m_model to exist, as rebuildList fills it. The returned root belongs to the given
// parent, and the members set here refer to this overlay until the next one is built.
QWidget* MovraComboBoxViewBase::buildOverlay(QWidget* parent, bool isFullScreen)
{
    auto* root = new QWidget(parent);
    root->setObjectName(QStringLiteral("comboBoxOverlay"));
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    m_fullScreenField = nullptr;
    // Forgetting the former list makes rebuildList create one in the new host; otherwise it would
    // only update the old list and leave this host empty.
    m_list = nullptr;
    m_listFilledForSearch.reset();
    // Set before rebuildList, because header rows take this colour when they are built.
    m_overlayColor = isFullScreen ? movraOf(this).color.background : movraOf(this).color.surface;
    if (isFullScreen) {
        l->addWidget(new MovraDialogHeadlineBar(
            m_config.label, [this] { dismiss(); }, std::nullopt, root));
        l->addWidget(gap(16, root));
        MovraTextFieldConfig c;
        c.label = m_config.label;
        c.onChanged = [this](const QString& text) { search(text); };
        auto* field = new MovraTextField(c, root);
        field->setObjectName(m_config.label + QStringLiteral("-fullScreenSearchField"));
        auto* padded = new QWidget(root);
        auto* pl = new QVBoxLayout(padded);
        pl->setContentsMargins(16, 0, 16, 0);
        pl->addWidget(field);
        l->addWidget(padded);
        l->addWidget(gap(4, root));
        m_fullScreenField = field;
        // The full-screen editor gets the same key handling as the other watched widgets, so
        // arrows and Enter work while typing here.
        watchKeys(field->editor());
    }
    auto* listHost = new QWidget(root);
    m_listLayout = new QVBoxLayout(listHost);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the list all spare height and keeps the footer at the bottom edge.
    l->addWidget(listHost, 1);
    m_footerIndicator = nullptr;
    if (m_config.footerAction) {
        l->addWidget(new MovraDivider(MovraDividerOptions{}, root));
        auto* footer = new QWidget(root);
        auto* fl = new QVBoxLayout(footer);
        fl->setContentsMargins(16, 8, 16, 8);
        auto* button = MovraButton::link(MovraButtonOptions()
                                             .withIcon(kGlyphAdd)
                                             .withLabel(m_config.footerAction->label().value_or(QString()))
                                             .withOnPressed([this] { onAddNewParentOption(); }),
                                         footer);
        button->setObjectName(QStringLiteral("comboBoxFooterAction"));
        // The button takes no keyboard focus; the indicator shows the footer's mark from the
        // snapshot instead, and Enter is handled by handleKey.
        button->setFocusPolicy(Qt::NoFocus);
        fl->addWidget(button, 0, Qt::AlignLeft);
        m_footerIndicator = new MovraFocusIndicator(button, false, footer);
        // The snapshot may already have the footer marked when the overlay is built, so the
        // indicator starts from it.
        m_footerIndicator->setHasFocus(m_last.isFooterFocused);
        l->addWidget(footer);
    }
    m_overlayRoot = root;
    // Needs m_listLayout, which is set above; without it rebuildList would return with nothing
    // shown.
    rebuildList();
    refreshFields();
    return root;
}

void MovraComboBoxViewBase::clearListHost()
{
    // Reset even when the host is gone. After this call rebuildList starts a new list instead of
    // updating one that is about to be deleted.
    m_list = nullptr;
    m_listFilledForSearch.reset();
    if (!m_listLayout) {
        return;
    }
    // takeAt passes the layout item to the caller but not its widget, so the two are disposed of
    // separately: the item at once, the widget later.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the overlay at once, deleted once the event that led here is over.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// Shows one of four contents, tested in order: progress, no results, failure, option list. The
// first three empty the host, so the next list is a new one, whereas an existing list is kept and
// only its model is refilled.
void MovraComboBoxViewBase::rebuildList()
{
    if (!m_listLayout) {
        m_list = nullptr;
        return;
    }
    QWidget* host = m_listLayout->parentWidget();
    const auto& s = m_last;
    const bool noGroups = s.optionCounts.isEmpty();
    // Progress replaces the content only while there are no groups. Loading a further page keeps
    // the list and passes isLoading to the model instead.
    if (s.isLoading && noGroups) {
        clearListHost();
        m_listLayout->addWidget(new MovraProgressIndicator(false, std::nullopt, std::nullopt, host), 0,
                                Qt::AlignCenter);
        return;
    }
    if (noGroups) {
        clearListHost();
        MovraAlertOptions o;
        o.title = L10n::current().search_no_results_title();
        o.style = AlertStyle::warning;
        auto* alert = new MovraAlert(o, host);
        alert->setObjectName(QStringLiteral("comboBoxNoResults"));
        auto* box = new QWidget(host);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(16, 16, 16, 16);
        bl->addWidget(alert, 0, Qt::AlignTop | Qt::AlignHCenter);
        bl->addStretch();
        m_listLayout->addWidget(box);
        return;
    }
    if (s.failure) {
        clearListHost();
        MovraAlertOptions o;
        const QString title = L10n::message(s.failure->titleCode());
        const QString text = L10n::message(s.failure->errorCode());
        // Title and text fall back separately, so a failure with only one of its messages still
        // shows that one beside the common wording for the other.
        o.title = title.isEmpty() ? L10n::message(u"error_common_error") : title;
        o.text = text.isEmpty() ? L10n::message(u"error_common_error_description") : text;
        o.style = AlertStyle::error;
        auto* alert = new MovraAlert(o, host);
        alert->setObjectName(QStringLiteral("comboBoxFailure"));
        auto* box = new QWidget(host);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(16, 16, 16, 16);
        bl->addWidget(alert, 0, Qt::AlignTop);
        bl->addStretch();
        m_listLayout->addWidget(box);
        return;
    }
    // The list stays while its groups change: only the rows in sight are built again.
    const bool hasAction = m_config.optionActionLabel.has_value();
    // A new list gets its groups in the model before it is constructed, and m_list is set last, so
    // callbacks that run earlier must cope with it being null.
    if (!m_list) {
        clearListHost();
        m_model->setGroups(s.optionCounts, hasAction, s.isLoading);
        auto* list = new MovraComboBoxList(
            m_model, [this](int row, QWidget* parent) { return buildListRow(row, parent); }, m_config.hasStickyHeaders,
            host, m_config.hasItemBuilder ? MovraComboBoxList::PaintedRows{} : paintedLabelRows());
        list->setObjectName(QStringLiteral("comboBoxList"));
        connect(list, &MovraComboBoxList::lastRowBuilt, this, [this] { maybeLoadMore(); });
        m_listLayout->addWidget(list);
        m_list = list;
    } else {
        // Has to come before setGroups, which brings the new rows. If the list was filled for
        // search revision 4 and the snapshot says 5, it is asked to go to the top; a further page
        // under revision 5 does not ask for that.
        if (m_listFilledForSearch != s.searchRevision) {
            m_list->scrollToTopOnReset();
        }
        m_model->setGroups(s.optionCounts, hasAction, s.isLoading);
    }
    m_listFilledForSearch = s.searchRevision;
}

// Gathers the callbacks with which the list measures, paints and taps plain label rows. They look
// up row, label and marks at each call, so a changed snapshot needs only a repaint; the indent is
// fixed when the list is created.
MovraComboBoxList::PaintedRows MovraComboBoxViewBase::paintedLabelRows()
{
    // Gives null for headers, loading and add-new rows. Apart from isPainted, the callbacks below
    // use the result unchecked, so they may be called only for rows that isPainted accepts.
    const auto option = [this](int row) -> const MovraComboBoxListModel::Row* {
        const MovraComboBoxListModel::Row& at = m_model->rowAt(row);
        return at.kind == MovraComboBoxRowKind::option ? &at : nullptr;
    };
    const auto states = [this](const MovraComboBoxListModel::Row& at, bool hovered, bool pressed) {
        return TileStates{hovered, pressed, isRowFocused(at.parentIndex, at.optionIndex),
                          isRowSelected(at.parentIndex, at.optionIndex)};
    };
    const int indent = labelRowIndent();
    MovraComboBoxList::PaintedRows rows;
    rows.isPainted = [option](int row) { return option(row) != nullptr; };
    rows.height = [this, option, states, indent](int row, int width) {
        const auto* at = option(row);
        // While the list is being constructed m_list is still null, so the theme is then taken
        // from the view. Hover and press are passed as false, so they do not affect the row's
        // height.
        return comboBoxLabelRowHeight(movraOf(m_list ? static_cast<QWidget*>(m_list) : this),
                                      optionLabel(at->parentIndex, at->optionIndex), states(*at, false, false), indent,
                                      width);
    };
    rows.paint = [this, option, states, indent](QPainter& painter, int row, const QRect& box, bool hovered,
                                                bool pressed) {
        const auto* at = option(row);
        paintComboBoxLabelRow(painter, movraOf(m_list ? static_cast<QWidget*>(m_list) : this), box,
                              optionLabel(at->parentIndex, at->optionIndex), states(*at, hovered, pressed), indent);
    };
    // Uses the same indent as painting, so that the area taking the tap matches the tile drawn.
    rows.tapBox = [indent](int, const QRect& box) { return comboBoxLabelTileBox(box, indent); };
    rows.tap = [this, option](int row) {
        const auto* at = option(row);
        selectRow(at->parentIndex, at->optionIndex);
    };
    rows.text = [this, option](int row) {
        const auto* at = option(row);
        return optionLabel(at->parentIndex, at->optionIndex);
    };
    // Packs the marks into bits: 1 for the marked row, 2 for a selected one, so a row that is both
    // gives 3.
    rows.marks = [this, option](int row) {
        const auto* at = option(row);
        return (isRowFocused(at->parentIndex, at->optionIndex) ? 1 : 0) |
               (isRowSelected(at->parentIndex, at->optionIndex) ? 2 : 0);
    };
    return rows;
}

int MovraComboBoxViewBase::labelRowIndent() const
{
    // Both settings are needed: without a parent builder, labels stay at 0 even if indentOptions
    // is set.
    return m_config.indentOptions && m_config.hasParentBuilder ? 32 : 0;
}

// Returns the widget for one row of the model, or null for a plain label, which the list paints
// through paintedLabelRows.
QWidget* MovraComboBoxViewBase::buildListRow(int row, QWidget* parent)
{
    const MovraComboBoxListModel::Row& at = m_model->rowAt(row);
    switch (at.kind) {
    case MovraComboBoxRowKind::header: {
        // Built without a parent; adding it to the layout below hands it to the box. A null result
        // is allowed and leaves a plain gap, which is not marked as pinnable.
        QWidget* header = m_config.hasParentBuilder ? buildParentHeader(at.parentIndex, nullptr) : nullptr;
        if (!header) {
            return gap(16, parent);
        }
        // On the overlay's own colour, so that rows scroll under a pinned header.
        auto* box = new SurfaceBox(m_overlayColor, parent);
        auto* hl = new QVBoxLayout(box);
        hl->setContentsMargins(0, 12, 0, 12);
        hl->addWidget(header);
        noFocusBelow(box);
        MovraComboBoxList::setPinnable(box);
        return box;
    }
    case MovraComboBoxRowKind::loading: {
        auto* box = new QWidget(parent);
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(new MovraProgressIndicator(false, std::nullopt, std::nullopt, box), 0, Qt::AlignHCenter);
        return box;
    }
    case MovraComboBoxRowKind::addNew:
    case MovraComboBoxRowKind::option: break;
    }
    const int p = at.parentIndex;
    const int o = at.optionIndex;
    const int indent = labelRowIndent();
    const bool focused = isRowFocused(p, o);
    // An add-new row can be marked by the keyboard but does not count as selected.
    const bool selected = at.kind == MovraComboBoxRowKind::option && isRowSelected(p, o);
    MovraComboBoxRow* widget = nullptr;
    if (at.kind == MovraComboBoxRowKind::addNew) {
        auto* tileRow = new MovraComboBoxTileRow(indent, focused, false, parent);
        auto* button = MovraButton::link(MovraButtonOptions()
                                             .withIcon(kGlyphAdd)
                                             .withLabel(m_config.optionActionLabel.value_or(QString()))
                                             .withLabelAlignment(Qt::AlignLeft),
                                         tileRow);
        // Lets mouse events through to the tile row, so that a click on the button runs the row's
        // callback.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        tileRow->setContent(button, [this, p] { onAddNewOption(p); });
        widget = tileRow;
    } else if (m_config.hasItemBuilder) {
        auto* tileRow = new MovraComboBoxTileRow(indent, focused, selected, parent);
        // The content is built for the present marks, which is why refreshRows has the row built
        // again when they change.
        tileRow->setContent(buildOptionContent(p, o, focused, selected, tileRow), [this, p, o] { selectRow(p, o); });
        widget = tileRow;
    } else {
        return nullptr; // the list paints the row of a plain label itself
    }
    // Group and option form the name: option 3 of group 1 is "comboBoxRow-1-3".
    widget->setObjectName(QStringLiteral("comboBoxRow-%1-%2").arg(p).arg(o));
    return widget;
}

bool MovraComboBoxViewBase::isRowFocused(int parentIndex, int optionIndex) const
{
    // With the footer marked no row counts as focused, even if the index still holds a value. An
    // empty index equals no row.
    return !m_last.isFooterFocused && m_last.currentOptionIndex == MovraComboBoxOptionIndex{parentIndex, optionIndex};
}

// Compares the marks each built row was made with against the present ones. When the mark moves
// from one row to the next, just those two are reported to the model, and the other widgets stay.
void MovraComboBoxViewBase::refreshRows()
{
    if (!m_list) {
        return;
    }
    // Only rows in sight exist; those whose marks changed are built again.
    QList<int> changed;
    for (int row : m_list->builtRows()) {
        auto* widget = qobject_cast<MovraComboBoxRow*>(m_list->rowWidget(row));
        // Headers, gaps and the loading row are not MovraComboBoxRow and carry no marks.
        if (!widget) {
            continue;
        }
        const MovraComboBoxListModel::Row& at = m_model->rowAt(row);
        const bool focused = isRowFocused(at.parentIndex, at.optionIndex);
        const bool selected = at.kind == MovraComboBoxRowKind::option && isRowSelected(at.parentIndex, at.optionIndex);
        if (widget->isFocusedRow() != focused || widget->isSelectedRow() != selected) {
            changed.append(row);
        }
    }
    m_model->marksChanged(changed);
    // Painted labels have no row widget to compare in the loop above, so the list is told to
    // refresh them itself.
    m_list->refreshPaintedRows();
}

void MovraComboBoxViewBase::maybeLoadMore()
{
    // Runs when the list reports its last row as built. Once no page is left and nothing is
    // loading, reaching the end asks for nothing more.
    if (m_list && (m_last.hasNextPage || m_last.isLoading)) {
        loadNextPage();
    }
}

} // namespace movra
