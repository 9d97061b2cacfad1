/*
 * Builds small display widgets and an editable list out of themed texts, buttons and icons. The
 * input list keeps a count and a row builder: pressing add merely runs the caller's callback, and
 * rows change when setItemCount is called, which discards the old rows, calls the builder once per
 * index and then decides where the focus goes. Focus changes are posted to the event loop, so they
 * act on the rows present at that later moment. The painted circles read the theme at each paint,
 * while a list item copies its colour into its container and must refresh it on events.
 */
#include "core/design/value_elements/value_elements.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include "kivo_localization/formatter/date_time_format.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace movra {

namespace {

// The small round number of an enumeration (24 pixels, the tertiary avatar colours).
class NumberBadge : public QWidget
{
public:
    // The fixed size keeps the circle round, because paintEvent draws an ellipse that fills the
    // whole rectangle.
    NumberBadge(int number, QWidget* parent) : QWidget(parent), m_number(number) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint and not stored, so a repaint is enough to pick up another theme.
        const MovraThemeData& t = movraOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(t.color.surfaceVariant));
        p.drawEllipse(QRectF(rect()));
        p.setFont(t.typography.labelLarge.font());
        p.setPen(QColor::fromRgba(t.color.textSecondary));
        p.drawText(QRectF(rect()), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

// The round "1" of a badge, in its style's colour.
class BadgeDot : public QWidget
{
public:
    BadgeDot(BadgeStyle style, QWidget* parent) : QWidget(parent), m_style(style)
    {
        setFixedSize(16, 16);
        // The dot lies over the avatar; with this attribute, clicks on it reach the widget
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const MovraThemeData& t = movraOf(this);
        // The switch has no default branch, so this start value keeps the fill defined for a style
        // without a case of its own.
        QRgb fill = t.color.systemCaution.value();
        switch (m_style) {
        case BadgeStyle::warning: fill = t.color.systemCaution.value(); break;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(fill));
        p.drawEllipse(QRectF(rect()));
        p.setFont(t.typography.labelLarge.font());
        p.setPen(QColor::fromRgba(t.color.white));
        p.drawText(QRectF(rect()), Qt::AlignCenter, QStringLiteral("1"));
    }

private:
    BadgeStyle m_style;
};

// A widget counts as inside itself, which isAncestorOf alone would deny. Null on either side gives
// false, so callers may pass the result of focusWidget() unchecked.
bool isInside(const QWidget* w, const QWidget* ancestor)
{
    return w != nullptr && ancestor != nullptr && (w == ancestor || ancestor->isAncestorOf(w));
}

} // namespace

// ---------------------------------------------------------------------------------------------

MovraInputHighlightList::MovraInputHighlightList(int itemCount, ItemBuilder itemBuilder, const QString& addLabel,
                                                 std::function<void()> onAdd, bool focusLastOnStart, QWidget* parent)
    : QWidget(parent)
    , m_count(std::max(0, itemCount))
    , m_builder(std::move(itemBuilder))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_rowsBox = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    column->addWidget(m_rowsBox);
    column->addSpacing(4);
    MovraButtonOptions o;
    o.label = addLabel;
    o.iconData = glyphs::add;
    o.onPressed = std::move(onAdd);
    m_addButton = MovraButton::link(o, this);
    m_addButton->setObjectName(QStringLiteral("input-highlight-list--add-button"));
    auto* addRow = new QHBoxLayout();
    addRow->addWidget(m_addButton);
    addRow->addStretch(1);
    column->addLayout(addRow);
    // Needs m_rowsBox and its layout, so it runs after they are set up.
    buildRows();
    if (focusLastOnStart) {
        // Deferred until control returns to the event loop, when the caller has had the chance to
        // place the list in its window; focusInto judges visibility against that window. With
        // `this` as context, the call is dropped if the list is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (!m_rows.isEmpty()) {
                focusInto(m_rows.last());
            }
        });
    }
}

// Replaces all rows with m_count new ones. Nothing is carried over from the old row widgets, so
// what a user typed survives only if the builder puts it back.
void MovraInputHighlightList::buildRows()
{
    // Old rows go later: the page usually changes the count from a button inside one of them.
    for (QWidget* r : std::as_const(m_rows)) {
        // Deletion waits for the event loop, so the old row is hidden now to keep it from showing
        // beside its replacement.
        r->hide();
        r->deleteLater();
    }
    m_rows.clear();
    auto* layout = static_cast<QVBoxLayout*>(m_rowsBox->layout());
    // takeAt hands over the layout item, which must be deleted here; that does not delete the
    // widget it refers to, which deleteLater handles.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item;
    }
    for (int i = 0; i < m_count; ++i) {
        auto* scope = new QWidget(m_rowsBox);
        scope->setObjectName(QStringLiteral("input-highlight-list--%1").arg(i));
        auto* l = new QVBoxLayout(scope);
        l->setContentsMargins(0, 0, 0, 0);
        if (m_builder) {
            // The builder may return null; the scope then stays as an empty row, so m_rows still
            // has one entry per index.
            if (QWidget* row = m_builder(scope, i)) {
                row->setParent(scope);
                l->addWidget(row);
                // Replaces the generic name once the row's class is known: a QLineEdit at index 2
                // gives "{QLineEdit}--2", while a null row keeps "input-highlight-list--2".
                scope->setObjectName(
                    QStringLiteral("{%1}--%2").arg(QString::fromLatin1(row->metaObject()->className())).arg(i));
            }
        }
        layout->addWidget(scope);
        // A child added to a parent that is already visible starts out hidden, as happens on every
        // rebuild of a displayed list.
        scope->show();
        m_rows.append(scope);
    }
}

// Negative counts become 0. An unchanged count returns early, so the builder is not called again
// and the present rows keep their input and focus.
void MovraInputHighlightList::setItemCount(int itemCount)
{
    itemCount = std::max(0, itemCount);
    if (itemCount == m_count) {
        return;
    }
    const bool grew = itemCount > m_count;
    // Only the user's own adding or removing, from inside the list, moves the focus: rows that
    // arrive with loaded data must not pull a dialog's focus away from its first field.
    const bool fromInside = window() != nullptr && isInside(window()->focusWidget(), this);
    // Must follow the two checks above: `grew` compares with the old count, and buildRows hides
    // the old rows, which can take the focus out of the list.
    m_count = itemCount;
    buildRows();
    if (!fromInside) {
        return;
    }
    QTimer::singleShot(0, this, [this, grew] {
        if (grew && !m_rows.isEmpty()) {
            focusInto(m_rows.last());
        } else if (!grew) {
            // After a removal the focused row may be gone; the add button remains even when the
            // count is 0.
            m_addButton->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Walks the focus chain from the scope and focuses the first suitable widget in it. The chain is
// circular, so the walk ends on returning to the scope or on meeting a widget outside it; if
// nothing suits, the focus stays where it was.
void MovraInputHighlightList::focusInto(QWidget* scope)
{
    for (QWidget* w = scope->nextInFocusChain(); w != nullptr && w != scope && isInside(w, scope);
         w = w->nextInFocusChain()) {
        // isVisibleTo accepts a widget whose window is not shown yet, where isVisible would refuse
        // it. The policy test admits StrongFocus, which contains TabFocus, and skips widgets
        // focusable by click only.
        if (w->isEnabled() && w->isVisibleTo(window()) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------

MovraInputHighlightListItem::MovraInputHighlightListItem(std::optional<MovraTextDef> title,
                                                         std::function<void()> onDelete, const QString& deleteTooltip,
                                                         QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (title) {
        auto* strip = new QWidget(inner);
        strip->setObjectName(QStringLiteral("highlightItemTitle"));
        strip->setFixedHeight(48);
        auto* sl = new QHBoxLayout(strip);
        sl->setContentsMargins(8, 0, 0, 0);
        sl->addWidget(new MovraText(*title, strip), 1, Qt::AlignVCenter);
        column->addWidget(strip);
    }
    auto* contentBox = new QWidget(inner);
    contentBox->setObjectName(QStringLiteral("highlightItemContent"));
    auto* cl = new QVBoxLayout(contentBox);
    // Without a title the content needs its own 8 pixels above; with one, the 48-pixel strip
    // already provides the distance.
    cl->setContentsMargins(8, title ? 0 : 8, 0, 8);
    if (m_content) {
        m_content->setParent(contentBox);
        cl->addWidget(m_content);
    }
    column->addWidget(contentBox);
    row->addLayout(column, 1);
    MovraButtonOptions o;
    o.iconData = glyphs::remove;
    o.tooltip = deleteTooltip;
    o.onPressed = std::move(onDelete);
    m_delete = MovraButton::link(o, inner);
    m_delete->setObjectName(QStringLiteral("highlightItemDelete"));
    auto* deleteBox = new QVBoxLayout();
    deleteBox->setContentsMargins(8, 8, 8, 8);
    deleteBox->addWidget(m_delete);
    deleteBox->addStretch(1);
    row->addLayout(deleteBox);

    m_container = new MovraContainer(inner, {}, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_container);
    applyColor();
}

// Starts from the container's current options and changes the colour alone, so the others are
// kept.
void MovraInputHighlightListItem::applyColor()
{
    MovraContainerOptions o = m_container->options();
    o.color = movraOf(this).color.surfaceVariant;
    m_container->setOptions(o);
}

bool MovraInputHighlightListItem::event(QEvent* event)
{
    // The role's colour comes from the theme of wherever the item ends up.
    if (event->type() == themeChangeEventType() || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::Show) {
        applyColor();
    }
    // The event is passed on in each case, since the base class still has its own work to do for
    // it.
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------

MovraEnumeration::MovraEnumeration(const QStringList& items, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (int i = 0; i < items.size(); ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(4);
        // Numbers start at 1 for index 0. Top alignment keeps the badge beside the first line when
        // an entry wraps.
        row->addWidget(new NumberBadge(i + 1, this), 0, Qt::AlignTop);
        row->addWidget(new MovraText(MovraTextDef::bodyLarge(items[i]), this), 1);
        column->addLayout(row);
    }
    column->addStretch(1);
    // No cap at the height hint: that hint lays every entry on one line, and a narrow window
    // wraps an entry to two, whose second would be cut away.
}

// ---------------------------------------------------------------------------------------------

MovraValue::Defs MovraValue::defs(const std::optional<QString>& text, const std::optional<QString>& unit,
                                  ValueState state, bool isBold)
{
    Defs s;
    // Any state other than ok gets the error colour; the unit keeps its placeholder colour
    // regardless.
    const TextColor color = state == ValueState::ok ? TextColor::primary : TextColor::error;
    s.text = MovraTextDef::make(text.value_or(QString()), isBold ? TextLevel::headlineSmall : TextLevel::bodyLarge,
                                MovraTextOptions().withColor(color));
    // An empty unit is treated like a missing one, leaving s.unit unset. A missing text, by
    // contrast, becomes an empty string.
    if (unit && !unit->isEmpty()) {
        // A unit reads as one word: a narrow value column never leaves "µmol/" above and "l"
        // below. It is not wrapped at all, so its text stays what the lab sent.
        s.unit = MovraTextDef::make(*unit, TextLevel::bodySmall,
                                    MovraTextOptions().withColor(TextColor::placeholder).withSoftWrap(false));
    }
    return s;
}

MovraValue::MovraValue(std::optional<QString> text, std::optional<QString> unit, ValueState state, bool isBold,
                       QWidget* parent)
    : QWidget(parent)
{
    const Defs s = defs(text, unit, state, isBold);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new MovraTextWithTrailing(s.text, s.unit, std::nullopt, std::nullopt, this));
}

// ---------------------------------------------------------------------------------------------

MovraTimestamp::MovraTimestamp(const QDateTime& moment, QWidget* parent)
    : QWidget(parent)
    , m_time(DateTimeExtension::formattedTime(moment))
    , m_date(DateTimeExtension::formattedDate(moment))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new MovraIcon(glyphs::clock, IconColor::textSecondary, IconSize::m, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    auto* time =
        new MovraText(MovraTextDef::bodySmall(m_time, MovraTextOptions().withColor(TextColor::secondary)), this);
    time->setObjectName(QStringLiteral("timestampTime"));
    column->addWidget(time);
    // The date is held to a single line, unlike the time above it.
    auto* date = new MovraText(
        MovraTextDef::bodySmall(m_date,
                                MovraTextOptions().withColor(TextColor::secondary).withMaxLines(1).withSoftWrap(false)),
        this);
    date->setObjectName(QStringLiteral("timestampDate"));
    column->addWidget(date);
    column->addStretch(1);
    row->addLayout(column, 1);
}

// ---------------------------------------------------------------------------------------------

MovraBadge::MovraBadge(BadgeStyle style, QWidget* avatar, bool isVisible, QWidget* parent)
    : QWidget(parent)
    , m_avatar(avatar)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (m_avatar) {
        m_avatar->setParent(this);
        l->addWidget(m_avatar);
    }
    // Not added to the layout, so it takes no space and can overlap the avatar; resizeEvent
    // positions it.
    m_badge = new BadgeDot(style, this);
    m_badge->setObjectName(QStringLiteral("movraBadge"));
    m_badge->setVisible(isVisible);
    m_badge->raise();
    // Holds the widget at its size hint, so spare room in a parent layout does not pull the right
    // edge, and the dot with it, away from the avatar.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MovraBadge::setBadgeVisible(bool visible)
{
    m_badge->setVisible(visible);
}

bool MovraBadge::isBadgeVisible() const
{
    // Asks whether the dot was itself hidden. isVisible would also be false while the surrounding
    // window is not shown.
    return !m_badge->isHidden();
}

void MovraBadge::resizeEvent(QResizeEvent*)
{
    // Pins the dot to the top right corner: at width 40 the 16-pixel dot moves to x = 24. This
    // also runs while the dot is hidden, so it is in place when shown later.
    m_badge->move(width() - m_badge->width(), 0);
    m_badge->raise();
}

} // namespace movra
