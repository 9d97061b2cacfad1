/*
 * Puts a caption over a fixed-width combo box, styles the box from the current theme and passes
 * index changes to one optional callback. Changes made through setOptions() raise the same Qt
 * signal as a user's pick, so a flag set for the length of that call keeps them from the callback.
 * The style sheet hides the toolkit's arrow and the combo box subclass paints a chevron in its
 * place, so the two have to be changed together. A theme change event rebuilds the style sheet.
 */
#include "core/authentication/presentation/simple_combo_box.h"

#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QColor>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QEvent>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace movra::auth_ui {

namespace {

// Gives "#AARRGGBB", so a translucent theme colour keeps its alpha in the style sheet: 0x80FF0000
// becomes "#80ff0000".
QString rgb(QRgb color)
{
    return QColor::fromRgba(color).name(QColor::HexArgb);
}

// The themed box draws its own chevron at the right end (the toolkit's arrow needs a frame).
class ChevronComboBox final : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so that the chevron lies on top of the styled background.
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const MovraColor& c = movraOf(this).color;
        QPen pen(QColor::fromRgba(isEnabled() ? c.textPrimary : c.disabled), 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const QPointF centre(width() - 20, height() / 2.0);
        const bool open = view() && view()->isVisible();
        // The sign turns the chevron: closed, the middle point is 2.5 below the centre and the
        // ends 2.5 above it, so it points down; with the list open it points up.
        const double dy = open ? -2.5 : 2.5;
        QPainterPath chevron;
        chevron.moveTo(centre + QPointF(-5, -dy));
        chevron.lineTo(centre + QPointF(0, dy));
        chevron.lineTo(centre + QPointF(5, -dy));
        p.drawPath(chevron);
    }
};

} // namespace

SimpleComboBox::SimpleComboBox(const QString& label, int width, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new MovraText(
        MovraTextDef::make(label, TextLevel::labelMedium, MovraTextOptions().withColor(TextColor::secondary)), this);
    column->addWidget(m_label);
    m_combo = new ChevronComboBox(this);
    m_combo->setFixedWidth(width);
    m_combo->setMinimumHeight(48);
    m_combo->setFocusPolicy(Qt::StrongFocus);
    m_combo->setAccessibleName(label);
    column->addWidget(m_combo);
    setFixedWidth(width);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index below 0 means that nothing is selected and is reported as an empty optional.
        if (m_updating || !m_onChanged) {
            return;
        }
        m_onChanged(index < 0 ? std::nullopt : std::optional<int>(index));
    });
    applyTheme();
}

void SimpleComboBox::setOptions(const QStringList& options, std::optional<int> selected)
{
    // clear() and addItems() move the current index by themselves, to -1 and then to 0; the guard
    // silences these steps and resets the flag on leaving the function.
    const QScopedValueRollback<bool> guard(m_updating, true);
    QStringList current;
    for (int i = 0; i < m_combo->count(); ++i) {
        current.append(m_combo->itemText(i));
    }
    // Equal options are left in place, and only the selection is set again.
    if (current != options) {
        m_combo->clear();
        m_combo->addItems(options);
    }
    // An index outside the new options clears the selection: 3 with three options becomes -1.
    const int index = selected && *selected >= 0 && *selected < options.size() ? *selected : -1;
    m_combo->setCurrentIndex(index);
}

void SimpleComboBox::setCanOpen(bool canOpen)
{
    m_combo->setEnabled(canOpen);
}

bool SimpleComboBox::canOpen() const
{
    return m_combo->isEnabled();
}

std::optional<int> SimpleComboBox::selectedIndex() const
{
    const int index = m_combo->currentIndex();
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

bool SimpleComboBox::event(QEvent* event)
{
    if (event->type() == themeChangeEventType()) {
        applyTheme();
    }
    return QWidget::event(event);
}

void SimpleComboBox::applyTheme()
{
    const MovraColor& c = movraOf(this).color;
    // The disabled rule repeats the normal text colour (%2), so a locked choice stays readable;
    // only the border and the painted chevron change.
    m_combo->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 4px; padding: 0 12px;"
                                          " color: %2; background: %3; }"
                                          "QComboBox:focus { border: 2px solid %4; }"
                                          "QComboBox:disabled { color: %2; border-color: %5; }"
                                          "QComboBox::drop-down { border: none; width: 36px; }"
                                          "QComboBox::down-arrow { image: none; }")
                               .arg(rgb(c.border), rgb(c.textPrimary), rgb(c.surface), rgb(c.focus), rgb(c.divider)));
}

} // namespace movra::auth_ui
