/*
 * Shows one selectable entry in one of two forms and swaps them as state changes. rebuild() picks
 * the form from the active flag and the display size: a tile around an avatar bar, or the expanded
 * content in a bordered container. On a small display the active tile has a button that goes
 * through the controller to showDialog(), which puts the same kind of content in a dialog parented
 * to the window. setOptions() tries to change texts in place first and falls back to rebuild().
 * Views and dialogs are deleted later rather than at once, since a click inside them may be what
 * replaces them.
 */
#include "core/design/avatars/movra_avatar_accordion.h"

#include "core/design/alerts/themed_container.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/lab_result_table/display_texts.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "core/design/tiles/movra_tile_builder.h"

#include <QEvent>
#include <QScopeGuard>
#include <QPointer>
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
    // The factory makes a new avatar for this bar; without a factory the bar has none.
    bar.avatar = barAction.avatar ? barAction.avatar() : nullptr;
    bar.maxLines = maxLines;
    if (onEdit) {
        bar.primaryAction = MovraButtonActionIcon(IconGlyph(0xE012), onEdit, editTooltip());
    }
    // Kept for setTexts(), which can only reuse this content if the edit button is wanted or
    // absent in both the old and the new options.
    m_hasEdit = bool(onEdit);
    m_bar = new MovraAvatarBar(bar);
    column->addWidget(m_bar);
    for (QWidget* info : infoBars) {
        column->addWidget(info);
        m_infoBars.append(info);
    }
    if (!actions.isEmpty()) {
        m_actions = new MovraListTileActions(1, actions, std::numeric_limits<double>::infinity());
        column->addWidget(m_actions);
    }
}

bool MovraAvatarAccordionExpandedContent::setTexts(const MovraAvatarBarAction& barAction,
                                                   const QList<QWidget*>& infoBars,
                                                   const QList<MovraButtonAction>& actions, bool hasEdit)
{
    // The bars passed in serve only as a source of texts and are deleted on every way out, early
    // returns included. Callers must not use them afterwards.
    const auto dropInfoBars = qScopeGuard([&infoBars] { qDeleteAll(infoBars); });
    // Compares shape before touching anything: the edit button, the number of information bars,
    // and whether there are actions at all. Going from no actions to one, for example, gives false
    // != true and needs new content.
    if (hasEdit != m_hasEdit || infoBars.size() != m_infoBars.size() || actions.isEmpty() != (m_actions == nullptr)) {
        return false;
    }
    // An information bar says its texts through its text widgets, in the same order as a new one.
    QList<std::pair<MovraText*, QString>> texts;
    // Texts are gathered as copies first and applied only at the end, so a mismatch in the second
    // bar does not leave the first one already changed.
    for (qsizetype i = 0; i < infoBars.size(); ++i) {
        if (!m_infoBars[i] || m_infoBars[i]->metaObject() != infoBars[i]->metaObject()) {
            return false;
        }
        const QList<MovraText*> shown = m_infoBars[i]->findChildren<MovraText*>();
        const QList<MovraText*> fresh = infoBars[i]->findChildren<MovraText*>();
        if (shown.size() != fresh.size()) {
            return false;
        }
        for (qsizetype t = 0; t < shown.size(); ++t) {
            texts.append({shown[t], fresh[t]->text()});
        }
    }
    // Changes start here. If the labels are then refused, the subtitle may already be the new one;
    // setOptions() answers a false with a rebuild, which replaces the widgets anyway.
    if (barAction.subtitle && !m_bar->setSubtitle(*barAction.subtitle)) {
        return false;
    }
    if (m_actions && !m_actions->setLabels(actions)) {
        return false;
    }
    m_bar->setTitle(barAction.title);
    if (m_hasEdit && !m_bar->actionButtons().isEmpty()) {
        if (auto* edit = qobject_cast<MovraButton*>(m_bar->actionButtons().first())) {
            MovraButtonOptions options = edit->options();
            options.tooltip = editTooltip();
            edit->setOptions(std::move(options));
        }
    }
    for (const auto& [text, value] : texts) {
        if (text->text() != value) {
            text->setText(value);
        }
    }
    return true;
}

MovraAvatarAccordion::MovraAvatarAccordion(MovraAvatarAccordionOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_isActive(m_options.isActive)
{
    // A dialog action without a label is a programming error: the bottom-bar action throws.
    for (const auto& a : {m_options.primaryAction, m_options.secondaryAction, m_options.tertiaryAction}) {
        if (a && !a->label()) {
            throw std::logic_error("an accordion action needs a label");
        }
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_watcher = new DisplaySizeWatcher(this);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this](DisplaySize size) {
        // Wider than small: the entry opens in place, so the details dialog goes away.
        if (size != DisplaySize::small) {
            m_controller.hide();
        }
        rebuild();
    });
    // The controller holds a callback on this object, which is why the destructor detaches it
    // before anything else.
    m_controller.attach([this](bool show) { showDialog(show); });
    rebuild();
}

MovraAvatarAccordion::~MovraAvatarAccordion()
{
    m_controller.detach();
    // The details dialog belongs to the window; it goes with the entry, but only after whatever
    // click led here has returned (its own bottom buttons among them).
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

void MovraAvatarAccordion::setActive(bool active)
{
    if (active == m_isActive) {
        return;
    }
    m_isActive = active;
    rebuild();
}

MovraAvatarBarAction MovraAvatarAccordion::barAction() const
{
    return {m_options.title, m_options.subtitle, m_options.avatar};
}

bool MovraAvatarAccordion::setOptions(MovraAvatarAccordionOptions options)
{
    // The guarded pointer turns null when the dialog is really deleted, not when it is hidden, so
    // this also returns false between closing and the deferred deletion.
    if (m_dialog) {
        return false;
    }
    // Must be computed before the move below overwrites the old options. Gaining or losing a
    // subtitle changes the widgets needed, not just their texts.
    const bool sameShape = m_options.subtitle.has_value() == options.subtitle.has_value();
    // The flag in the new options is overridden: only setActive() changes the active state after
    // construction.
    options.isActive = m_isActive;
    m_options = std::move(options);
    // m_bar is set only while the tile form is shown. With a details button present this path is
    // skipped, because the button's tooltip needs renewing too and the rebuild below does that.
    if (m_bar && !m_detailsButton && sameShape) {
        // Closed: only the bar's texts say anything of the options.
        m_bar->setTitle(m_options.title);
        if (!m_options.subtitle || m_bar->setSubtitle(*m_options.subtitle)) {
            return true;
        }
    }
    // The info bar factory runs only when there is open content to compare with, and setTexts()
    // disposes of what it makes.
    if (m_openContent && sameShape &&
        m_openContent->setTexts(barAction(), m_options.infoBars ? m_options.infoBars() : QList<QWidget*>{},
                                openActions(), bool(m_options.onEdit))) {
        return true;
    }
    rebuild();
    return true;
}

// Unset slots leave no gap: with only a primary and a tertiary action the list has two entries, in
// that order.
QList<MovraButtonAction> MovraAvatarAccordion::openActions() const
{
    QList<MovraButtonAction> actions;
    for (const auto& a : {m_options.primaryAction, m_options.secondaryAction, m_options.tertiaryAction}) {
        if (a) {
            actions << *a;
        }
    }
    return actions;
}

void MovraAvatarAccordion::rebuild()
{
    // The old view leaves the layout now but is deleted later, as this may run from a click inside
    // it.
    if (m_current) {
        layout()->removeWidget(m_current);
        discardLater(m_current);
    }
    // These plain pointers refer into the view just discarded and would dangle, so all are cleared
    // before the new view sets its own. Afterwards exactly one of m_tile and m_open is set, which
    // isOpen() relies on.
    m_tile = nullptr;
    m_bar = nullptr;
    m_open = nullptr;
    m_openContent = nullptr;
    m_detailsButton = nullptr;
    const bool small = m_watcher->current() == DisplaySize::small;
    // Inactive gives a plain tile at any size; active and small gives a tile with the details
    // button; active and wider falls to the else branch and opens in place.
    if (!m_isActive || small) {
        MovraAvatarBarOptions bar;
        bar.title = m_options.title;
        bar.subtitle = m_options.subtitle;
        bar.maxLines = m_options.maxLines;
        bar.avatar = m_options.avatar ? m_options.avatar() : nullptr;
        if (m_isActive && small) {
            bar.primaryAction = MovraButtonActionIcon(
                IconGlyph(0xE011), [this] { m_controller.show(); }, showDetailsTooltip());
        }
        auto* barWidget = new MovraAvatarBar(bar);
        m_bar = barWidget;
        // The bar gets at most one action here, so the first button is the details button; an
        // inactive entry has none and m_detailsButton stays null.
        if (!barWidget->actionButtons().isEmpty()) {
            m_detailsButton = barWidget->actionButtons().first();
        }
        auto* box = new QWidget;
        auto* inset = new QVBoxLayout(box);
        inset->setContentsMargins(16, 16, 16, 16);
        inset->addWidget(barWidget);
        m_tile = new MovraTileBuilder(box, {}, m_isActive, false);
        MovraTileBuilder* tile = m_tile;
        m_tile->setOnTap([this, tile] {
            // A tile replaced by a rebuild lives on until its deletion and may still see the end of
            // a click: it no longer stands for this entry.
            if (tile != m_tile) {
                return;
            }
            // Clicking takes the focus away, so the focus border shows keyboard focus only; chosen
            // by keyboard, the entry keeps it, or the keyboard would be left on nothing.
            if (!tile->property("movraTapByKeyboard").toBool()) {
                tile->clearFocus();
            }
            if (m_options.onTap) {
                // Called through a copy, because the handler may lead to setOptions(), which
                // replaces m_options and with it the function being run. Nothing of this object is
                // used after the call.
                auto tap = m_options.onTap;
                tap();
            }
        });
        m_current = m_tile;
    } else {
        auto* content = new MovraAvatarAccordionExpandedContent(
            barAction(), m_options.infoBars ? m_options.infoBars() : QList<QWidget*>{}, openActions(), m_options.onEdit,
            nullptr, m_options.maxLines);
        m_openContent = content;
        MovraContainerOptions co;
        co.insets = QMargins(16, 16, 16, 16);
        // The colours are passed as functions of the theme, so a theme change needs no rebuild.
        m_open = new ThemedContainer(
            content, co, [](const MovraColor& c) { return c.surface; },
            [](const MovraColor& c) {
                return std::optional<MovraContainerBorder>(MovraContainerBorder{1, c.primary});
            });
        m_current = m_open;
    }
    layout()->addWidget(m_current);
    // Shown now, not after the next turn of the event loop, so the next frame has it.
    if (isVisible()) {
        m_current->show();
    }
}

void MovraAvatarAccordion::showDialog(bool show)
{
    // The dialog is hidden at once but deleted later, since the request often comes from one of
    // its own buttons.
    if (!show) {
        if (m_dialog) {
            m_dialog->hide();
            m_dialog->deleteLater();
        }
        return;
    }
    // A second request while a dialog exists is ignored, so there is at most one per entry.
    if (m_dialog) {
        return;
    }
    // Choosing an action leaves the details for it: the dialog closes with the keyboard back on
    // "Show details", where the action's own dialog gives it back even after the entry is built
    // anew (and the details dialog with it).
    const QPointer<MovraAvatarAccordion> self(this);
    // Wraps an action so that focus moves and the dialog closes before the action runs. The
    // guarded pointer covers an entry deleted meanwhile: the action still runs, only the steps on
    // the entry are skipped.
    const auto leavingFor = [self](std::function<void()> action) {
        return [self, action] {
            if (self) {
                if (self->m_detailsButton) {
                    self->m_detailsButton->setFocus(Qt::OtherFocusReason);
                }
                self->m_controller.hide();
            }
            if (action) {
                action();
            }
        };
    };
    // Keeps label, icon and tooltip and replaces only the callback; an unset action stays unset.
    const auto leaving = [&](const std::optional<MovraButtonAction>& a) -> std::optional<MovraButtonAction> {
        if (!a) {
            return std::nullopt;
        }
        return MovraButtonAction(a->label(), leavingFor(a->onPressed().function()), a->iconData(), a->tooltip());
    };
    const std::optional<MovraButtonAction> primary = leaving(m_options.primaryAction);
    const std::optional<MovraButtonAction> secondary = leaving(m_options.secondaryAction);
    const std::optional<MovraButtonAction> tertiary = leaving(m_options.tertiaryAction);
    QList<MovraButtonAction> contentActions;
    // The content lists the primary and secondary actions only, while the bottom buttons below
    // take all three. With all three set, the tertiary one is therefore found only at the bottom.
    for (const auto& a : {primary, secondary}) {
        if (a) {
            contentActions << *a;
        }
    }
    auto* content = new MovraAvatarAccordionExpandedContent(
        barAction(), m_options.infoBars ? m_options.infoBars() : QList<QWidget*>{}, contentActions,
        m_options.onEdit ? std::function<void()>(leavingFor(m_options.onEdit)) : std::function<void()>(), nullptr,
        m_options.maxLines);
    MovraSimpleDialogOptions o;
    o.title = m_options.dialogTitle;
    o.content = content;
    o.contentStyle = MovraDialogContentStyle::expanded;
    o.fullWidth = false;
    // Closing goes through the controller, like every other way out of the dialog, rather than
    // hiding the dialog directly.
    o.onClose = [this] { m_controller.hide(); };
    auto bottom = [](const std::optional<MovraButtonAction>& a) -> std::optional<MovraBottomButtonBarAction> {
        if (!a) {
            return std::nullopt;
        }
        return MovraBottomButtonBarAction(a->label(), a->onPressed());
    };
    o.primaryAction = bottom(primary);
    o.secondaryAction = bottom(secondary);
    o.tertiaryAction = bottom(tertiary);
    // Parented to the window and sized to its whole area, so it lies over the page rather than
    // inside the entry. The entry's destructor has to remove it for the same reason.
    QWidget* host = window();
    m_dialog = new MovraSimpleDialog(o, host);
    m_dialog->setGeometry(host->rect());
    m_dialog->raise();
    m_dialog->show();
}

} // namespace movra
