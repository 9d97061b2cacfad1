/*
 * Lays out up to three buttons under a divider and builds them anew whenever the display size
 * changes. The actions are kept as members, so each rebuild makes fresh buttons from them in a new
 * body widget. The body is a row, or on small displays a column with the primary button at the
 * bottom. Keyboard focus is carried over by object name.
 */
#include "core/design/layout/movra_bottom_button_bar.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"

#include <QBoxLayout>
#include <QPainter>

namespace movra {

MovraBottomButtonBar::MovraBottomButtonBar(MovraBottomButtonBarAction primaryAction,
                                           std::optional<MovraBottomButtonBarAction> secondaryAction,
                                           std::optional<MovraBottomButtonBarAction> tertiaryAction, QWidget* parent)
    : QWidget(parent)
    , m_primaryAction(std::move(primaryAction))
    , m_secondaryAction(std::move(secondaryAction))
    , m_tertiaryAction(std::move(tertiaryAction))
    , m_body(nullptr)
    , m_watcher(nullptr)
{
    // Fail before anything is built when a label is missing.
    (void)m_primaryAction.requiredLabel();
    if (m_secondaryAction) {
        (void)m_secondaryAction->requiredLabel();
    }
    if (m_tertiaryAction) {
        (void)m_tertiaryAction->requiredLabel();
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MovraDivider(MovraDividerOptions{true, 1, 0, 0, std::nullopt}, this));
    // The watcher reports later changes; the first body is built directly from its current size at
    // the end of the constructor.
    m_watcher = new DisplaySizeWatcher(this);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, &MovraBottomButtonBar::rebuild);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild(m_watcher->current());
}

void MovraBottomButtonBar::rebuild(DisplaySize size)
{
    // The focused button is about to be replaced, so its name is kept to find its successor.
    QWidget* focused = focusWidget();
    const QString focusedName = focused ? focused->objectName() : QString();
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    const bool small = size == DisplaySize::small;
    auto* flex = new QBoxLayout(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, m_body);
    flex->setContentsMargins(16, 16, 16, 16);
    flex->setSpacing(0);
    auto make = [&](ButtonType type, const MovraBottomButtonBarAction& a, const char* name) {
        MovraButtonOptions o;
        o.label = a.requiredLabel();
        o.onPressed = a.onPressed().function();
        o.isExpanded = small;
        auto* b = new MovraButton(type, std::move(o), m_body);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // The old buttons live on until their deferred deletion, so the QPointers would not turn null
    // by themselves yet.
    m_secondary = nullptr;
    m_tertiary = nullptr;
    if (m_secondaryAction) {
        m_secondary = make(ButtonType::secondary, *m_secondaryAction, "secondaryButton");
        flex->addWidget(m_secondary);
        // The secondary button never touches the others, however little room is left.
        flex->addSpacing(8);
    }
    // In a row the stretch pushes the tertiary and primary buttons to the right, also when there
    // is no secondary one.
    if (!small) {
        flex->addStretch(1);
    }
    if (m_tertiaryAction) {
        m_tertiary = make(ButtonType::tertiary, *m_tertiaryAction, "tertiaryButton");
        flex->addWidget(m_tertiary);
        flex->addSpacing(8);
    }
    m_primary = make(ButtonType::primary, m_primaryAction, "primaryButton");
    if (!small) {
        // Where the row runs short, the other labels give way first: the dialog's own action
        // keeps its whole label.
        m_primary->setSizePolicy(QSizePolicy::Fixed, m_primary->sizePolicy().verticalPolicy());
    }
    flex->addWidget(m_primary);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
    m_body->show();
    if (!focusedName.isEmpty()) {
        // The search starts at the new body, because the old one is still a child of the bar and
        // holds buttons with the same names.
        if (auto* again = m_body->findChild<MovraButton*>(focusedName)) {
            again->setFocus(Qt::OtherFocusReason);
        }
    }
}

void MovraBottomButtonBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(movraOf(this).color.surface));
}

} // namespace movra
