#pragma once

#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/buttons/button_actions.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dropdown/listenable_overlay_portal_controller.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class DisplaySizeWatcher;
class MovraListTileActions;
class MovraTileBuilder;

struct MovraAvatarAccordionOptions
{
    // The avatar and the information bars appear in more than one place (the entry and its
    // details dialog), so they are made by factories.
    std::function<MovraCircularAvatar*()> avatar;
    QString title;
    QString dialogTitle;
    std::function<void()> onTap;
    std::function<void()> onEdit;
    std::optional<QString> subtitle;
    std::function<QList<QWidget*>()> infoBars;
    // Each action given here must have a label.
    std::optional<MovraButtonAction> primaryAction;
    std::optional<MovraButtonAction> secondaryAction;
    std::optional<MovraButtonAction> tertiaryAction;
    bool isActive = false;
    // The line limit of the title and subtitle, closed and open; a cut text ends in an ellipsis.
    std::optional<int> maxLines;
};

// The content of an open entry: the avatar bar with the edit button, the information bars and
// the actions (the first as a wide primary button, the others in a more button).
class MovraAvatarAccordionExpandedContent : public QWidget
{
    Q_OBJECT
public:
    MovraAvatarAccordionExpandedContent(const MovraAvatarBarAction& barAction, const QList<QWidget*>& infoBars,
                                        const QList<MovraButtonAction>& actions, std::function<void()> onEdit,
                                        QWidget* parent = nullptr, std::optional<int> maxLines = std::nullopt);

    // The texts of the same content anew (another language), on the widgets shown: the bar's,
    // the edit button's tooltip, those of `infoBars` (made for this and deleted here) and the
    // actions' labels. False where the new content has another shape; it is to be built anew then.
    bool setTexts(const MovraAvatarBarAction& barAction, const QList<QWidget*>& infoBars,
                  const QList<MovraButtonAction>& actions, bool hasEdit);

private:
    MovraAvatarBar* m_bar = nullptr;
    QList<QPointer<QWidget>> m_infoBars;
    MovraListTileActions* m_actions = nullptr;
    bool m_hasEdit = false;
};

// The selectable sidebar entry of an owner, a patient, a practice or a box: a tile with an
// avatar bar; the active entry opens in place, or on small displays offers "Show details",
// which shows the same content in a dialog over the page.
class MovraAvatarAccordion : public QWidget
{
    Q_OBJECT
public:
    explicit MovraAvatarAccordion(MovraAvatarAccordionOptions options, QWidget* parent = nullptr);
    ~MovraAvatarAccordion() override;

    // The owner's new flag; the entry follows it only when it differs.
    void setActive(bool active);
    // The owner's options anew, its texts in a new language (the active flag stays as set): an
    // entry of the same shape says them in place, another is built anew. False, changing nothing,
    // while its details dialog shows.
    bool setOptions(MovraAvatarAccordionOptions options);
    bool isActive() const { return m_isActive; }
    bool isOpen() const { return m_open != nullptr; }
    MovraTileBuilder* tile() const { return m_tile; }
    QWidget* detailsButton() const { return m_detailsButton; }
    ListenableOverlayPortalController& controller() { return m_controller; }
    MovraBasicDialog* dialog() const { return m_dialog; }

private:
    void rebuild();
    void showDialog(bool show);
    MovraAvatarBarAction barAction() const;
    // The actions the open entry shows, in their order.
    QList<MovraButtonAction> openActions() const;

    MovraAvatarAccordionOptions m_options;
    bool m_isActive;
    DisplaySizeWatcher* m_watcher;
    ListenableOverlayPortalController m_controller;
    QWidget* m_current = nullptr;
    MovraTileBuilder* m_tile = nullptr;
    MovraAvatarBar* m_bar = nullptr; // the closed entry's
    QWidget* m_open = nullptr;
    MovraAvatarAccordionExpandedContent* m_openContent = nullptr;
    QWidget* m_detailsButton = nullptr;
    QPointer<MovraBasicDialog> m_dialog;
};

} // namespace movra
