#include "core/design/avatars/movra_avatar_accordion.h"

#include "core/design/alerts/themed_container.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/lab_result_table/display_texts.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/tiles/movra_tile_builder.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace movra {

MovraAvatarAccordionExpandedContent::MovraAvatarAccordionExpandedContent(const MovraAvatarBarAction& barAction,
                                                                         const QList<QWidget*>& infoBars,
                                                                         const QList<MovraButtonAction>& actions,
                                                                         std::function<void()> onEdit, QWidget* parent,
                                                                         std::optional<int> maxLines)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    MovraAvatarBarOptions bar;
    bar.title = barAction.title;
    bar.subtitle = barAction.subtitle;
    bar.avatar = barAction.avatar ? barAction.avatar() : nullptr;
    bar.maxLines = maxLines;
    if (onEdit) {
        bar.primaryAction = MovraButtonActionIcon(IconGlyph(0xE012), onEdit, editTooltip());
    }
    column->addWidget(new MovraAvatarBar(bar));
    for (QWidget* info : infoBars) {
        column->addWidget(info);
    }
    if (!actions.isEmpty()) {
        column->addWidget(new MovraListTileActions(1, actions, std::numeric_limits<double>::infinity()));
    }
}

MovraAvatarAccordion::MovraAvatarAccordion(MovraAvatarAccordionOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), isActive_(options_.isActive)
{
    // A dialog action without a label is a programming error: the bottom-bar action throws.
    for (const auto& a : {options_.primaryAction, options_.secondaryAction, options_.tertiaryAction}) {
        if (a && !a->label()) {
            throw std::logic_error("an accordion action needs a label");
        }
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    watcher_ = new DisplaySizeWatcher(this);
    connect(watcher_, &DisplaySizeWatcher::changed, this, [this](DisplaySize size) {
        // Wider than small: the entry opens in place, so the details dialog goes away.
        if (size != DisplaySize::small) {
            controller_.hide();
        }
        rebuild();
    });
    controller_.attach([this](bool show) { showDialog(show); });
    rebuild();
}

MovraAvatarAccordion::~MovraAvatarAccordion()
{
    controller_.detach();
    // The details dialog belongs to the window; it goes with the entry, but only after whatever
    // click led here has returned (its own bottom buttons among them).
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
    }
}

void MovraAvatarAccordion::setActive(bool active)
{
    if (active == isActive_) {
        return;
    }
    isActive_ = active;
    rebuild();
}

MovraAvatarBarAction MovraAvatarAccordion::barAction() const
{
    return {options_.title, options_.subtitle, options_.avatar};
}

void MovraAvatarAccordion::rebuild()
{
    if (current_) {
        layout()->removeWidget(current_);
        discardLater(current_);
    }
    tile_ = nullptr;
    open_ = nullptr;
    detailsButton_ = nullptr;
    const bool small = watcher_->current() == DisplaySize::small;
    if (!isActive_ || small) {
        MovraAvatarBarOptions bar;
        bar.title = options_.title;
        bar.subtitle = options_.subtitle;
        bar.maxLines = options_.maxLines;
        bar.avatar = options_.avatar ? options_.avatar() : nullptr;
        if (isActive_ && small) {
            bar.primaryAction = MovraButtonActionIcon(IconGlyph(0xE011), [this] { controller_.show(); },
                                                      showDetailsTooltip());
        }
        auto* barWidget = new MovraAvatarBar(bar);
        if (!barWidget->actionButtons().isEmpty()) {
            detailsButton_ = barWidget->actionButtons().first();
        }
        auto* box = new QWidget;
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(16, 16, 16, 16);
        inset->addWidget(barWidget);
        tile_ = new MovraTileBuilder(box, {}, isActive_, false);
        MovraTileBuilder* tile = tile_;
        tile_->setOnTap([this, tile] {
            // A tile replaced by a rebuild lives on until its deletion and may still see the end of
            // a click: it no longer stands for this entry.
            if (tile != tile_) {
                return;
            }
            // Clicking takes the focus away, so the focus border shows keyboard focus only; chosen
            // by keyboard, the entry keeps it, or the keyboard would be left on nothing.
            if (!tile->property("movraTapByKeyboard").toBool()) {
                tile->clearFocus();
            }
            if (options_.onTap) {
                auto tap = options_.onTap;
                tap();
            }
        });
        current_ = tile_;
    } else {
        QList<MovraButtonAction> actions;
        for (const auto& a : {options_.primaryAction, options_.secondaryAction, options_.tertiaryAction}) {
            if (a) {
                actions << *a;
            }
        }
        auto* content = new MovraAvatarAccordionExpandedContent(
            barAction(), options_.infoBars ? options_.infoBars() : QList<QWidget*>{}, actions, options_.onEdit, nullptr,
            options_.maxLines);
        MovraContainerOptions co;
        co.insets = QMargins(16, 16, 16, 16);
        open_ = new ThemedContainer(
            content, co, [](const MovraColor& c) { return c.surface; },
            [](const MovraColor& c) { return std::optional<MovraContainerBorder>(MovraContainerBorder{1, c.primary}); });
        current_ = open_;
    }
    layout()->addWidget(current_);
    // Shown now, not after the next turn of the event loop, so the next frame has it.
    if (isVisible()) {
        current_->show();
    }
}

void MovraAvatarAccordion::showDialog(bool show)
{
    if (!show) {
        if (dialog_) {
            dialog_->hide();
            dialog_->deleteLater();
        }
        return;
    }
    if (dialog_) {
        return;
    }
    QList<MovraButtonAction> contentActions;
    for (const auto& a : {options_.primaryAction, options_.secondaryAction}) {
        if (a) {
            contentActions << *a;
        }
    }
    auto* content = new MovraAvatarAccordionExpandedContent(
        barAction(), options_.infoBars ? options_.infoBars() : QList<QWidget*>{}, contentActions, options_.onEdit,
        nullptr, options_.maxLines);
    MovraSimpleDialogOptions o;
    o.title = options_.dialogTitle;
    o.content = content;
    o.contentStyle = MovraDialogContentStyle::expanded;
    o.fullWidth = false;
    o.onClose = [this] { controller_.hide(); };
    auto bottom = [](const std::optional<MovraButtonAction>& a) -> std::optional<MovraBottomButtonBarAction> {
        if (!a) {
            return std::nullopt;
        }
        return MovraBottomButtonBarAction(a->label(), a->onPressed());
    };
    o.primaryAction = bottom(options_.primaryAction);
    o.secondaryAction = bottom(options_.secondaryAction);
    o.tertiaryAction = bottom(options_.tertiaryAction);
    QWidget* host = window();
    dialog_ = new MovraSimpleDialog(o, host);
    dialog_->setGeometry(host->rect());
    dialog_->raise();
    dialog_->show();
}

} // namespace movra
