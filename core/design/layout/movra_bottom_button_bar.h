#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;

namespace movra {

class MovraButton;
class DisplaySizeWatcher;

// The row of up to three actions at the foot of a dialog: secondary at the left, tertiary and
// primary at the right; on small displays all three stacked at full width.
// Every action must carry a label; one without is a programming error (std::logic_error).
class MovraBottomButtonBar : public QWidget
{
    Q_OBJECT
public:
    MovraBottomButtonBar(MovraBottomButtonBarAction primaryAction,
                         std::optional<MovraBottomButtonBarAction> secondaryAction = {},
                         std::optional<MovraBottomButtonBarAction> tertiaryAction = {}, QWidget* parent = nullptr);

    MovraButton* primaryButton() const { return m_primary; }
    MovraButton* secondaryButton() const { return m_secondary; }
    MovraButton* tertiaryButton() const { return m_tertiary; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild(DisplaySize size);

    MovraBottomButtonBarAction m_primaryAction;
    std::optional<MovraBottomButtonBarAction> m_secondaryAction;
    std::optional<MovraBottomButtonBarAction> m_tertiaryAction;
    QWidget* m_body;
    QPointer<MovraButton> m_primary;
    QPointer<MovraButton> m_secondary;
    QPointer<MovraButton> m_tertiary;
    DisplaySizeWatcher* m_watcher;
};

} // namespace movra
