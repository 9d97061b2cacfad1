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
    : QWidget(parent), primaryAction_(std::move(primaryAction)), secondaryAction_(std::move(secondaryAction)),
      tertiaryAction_(std::move(tertiaryAction)), body_(nullptr), watcher_(nullptr)
{
    // Fail before anything is built when a label is missing.
    (void)primaryAction_.requiredLabel();
    if (secondaryAction_) {
        (void)secondaryAction_->requiredLabel();
    }
    if (tertiaryAction_) {
        (void)tertiaryAction_->requiredLabel();
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MovraDivider(MovraDividerOptions{true, 1, 0, 0, std::nullopt}, this));
    watcher_ = new DisplaySizeWatcher(this);
    connect(watcher_, &DisplaySizeWatcher::changed, this, &MovraBottomButtonBar::rebuild);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild(watcher_->current());
}

void MovraBottomButtonBar::rebuild(DisplaySize size)
{
    QWidget* focused = focusWidget();
    const QString focusedName = focused ? focused->objectName() : QString();
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    const bool small = size == DisplaySize::small;
    auto* flex = new QBoxLayout(small ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, body_);
    flex->setContentsMargins(16, 16, 16, 16);
    flex->setSpacing(0);
    auto make = [&](ButtonType type, const MovraBottomButtonBarAction& a, const char* name) {
        MovraButtonOptions o;
        o.label = a.requiredLabel();
        o.onPressed = a.onPressed().function();
        o.isExpanded = small;
        auto* b = new MovraButton(type, std::move(o), body_);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    secondary_ = nullptr;
    tertiary_ = nullptr;
    if (secondaryAction_) {
        secondary_ = make(ButtonType::secondary, *secondaryAction_, "secondaryButton");
        flex->addWidget(secondary_);
        // The secondary button never touches the others, however little room is left.
        flex->addSpacing(8);
    }
    if (!small) {
        flex->addStretch(1);
    }
    if (tertiaryAction_) {
        tertiary_ = make(ButtonType::tertiary, *tertiaryAction_, "tertiaryButton");
        flex->addWidget(tertiary_);
        flex->addSpacing(8);
    }
    primary_ = make(ButtonType::primary, primaryAction_, "primaryButton");
    if (!small) {
        // Where the row runs short, the other labels give way first: the dialog's own action
        // keeps its whole label.
        primary_->setSizePolicy(QSizePolicy::Fixed, primary_->sizePolicy().verticalPolicy());
    }
    flex->addWidget(primary_);
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
    body_->show();
    if (!focusedName.isEmpty()) {
        if (auto* again = body_->findChild<MovraButton*>(focusedName)) {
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
