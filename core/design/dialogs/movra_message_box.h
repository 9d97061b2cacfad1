#pragma once

#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_basic_dialog.h"

#include <QVariant>

#include <functional>
#include <optional>

namespace movra {

class Failure;
class MovraText;

enum class MessageBoxStyle { standard, error };

// What the next message box does by itself (a test seam): press one of its buttons, or be
// closed by Escape.
enum class MessageBoxAnswer { primary, secondary, tertiary, dismiss };

// Every short message of the application: a title, a wrapped text and one to three actions,
// at most 640 wide and never full screen. The actions decide the result; an action closes the
// box with popCurrent() (or is made with popAction()).
class MovraMessageBox : public MovraBasicDialog
{
    Q_OBJECT
public:
    MovraMessageBox(const QString& title, const QString& text, MessageBoxStyle style,
                    MovraBottomButtonBarAction primaryAction,
                    std::optional<MovraBottomButtonBarAction> secondaryAction = std::nullopt,
                    std::optional<MovraBottomButtonBarAction> tertiaryAction = std::nullopt, QWidget* parent = nullptr);

    // "Cancel editing?" with "Cancel editing" (primary) and "Continue editing" (secondary).
    static MovraMessageBox* dataLossConfirmation(std::function<void()> onCancelEditing,
                                                 std::function<void()> onContinueEditing, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    MessageBoxStyle style() const { return m_style; }
    MovraText* textWidget() const { return m_textWidget; }

    // While an action of a message box runs: pops that box's route with the result.
    // Returns false when no action is running.
    static bool popCurrent(const QVariant& result = {});

    // Test seam: the next message box shown through the helpers answers by itself, once.
    static void setNextAnswer(std::optional<MessageBoxAnswer> answer);
    static std::optional<MessageBoxAnswer> takeNextAnswer();

private:
    static MovraBasicDialogOptions makeOptions(const QString& title, const QString& text, MessageBoxStyle style,
                                               MovraBottomButtonBarAction primary,
                                               std::optional<MovraBottomButtonBarAction> secondary,
                                               std::optional<MovraBottomButtonBarAction> tertiary);

    QString m_title;
    QString m_text;
    MessageBoxStyle m_style;
    MovraText* m_textWidget = nullptr;
};

// An action that closes its dialog (any basic dialog) with `result`, after running `then` when given.
MovraBottomButtonBarAction popAction(const QString& label, const QVariant& result = {},
                                     std::function<void()> then = {});

// Shows a dialog element as a modal route on the root navigator of `context`, over the
// barrier. A click on the barrier closes it without a result. These helpers return the route
// (its `finished` signal and `result()` deliver the result), or null without a context.
DialogRoute* showMovraDialog(QWidget* context, const std::function<QWidget*(QWidget* parent)>& builder,
                             DialogRouteOptions options = {});

// A message box of the standard style; its result is whatever the pressed action pops with.
DialogRoute* showMessageBox(QWidget* context, MovraBottomButtonBarAction primaryAction, const QString& text,
                            const QString& title,
                            std::optional<MovraBottomButtonBarAction> secondaryAction = std::nullopt,
                            std::optional<MovraBottomButtonBarAction> tertiaryAction = std::nullopt);

// The two texts of the error box for a failure, in the current language, with the generic
// texts for missing or unknown keys (English when no language is loaded).
struct ErrorBoxContent
{
    QString title;
    QString description;
    bool operator==(const ErrorBoxContent&) const = default;
};
ErrorBoxContent errorBoxContent(const Failure& failure);

// The error box of a failure with one "Close" action. `onClosed` runs once when the box has
// closed in any way (button, Escape, barrier).
DialogRoute* showMovraErrorMessageBox(QWidget* context, const Failure& failure, std::function<void()> onClosed = {});

// The data-loss confirmation: true ("Cancel editing"), false ("Continue editing"), or no
// result (barrier, Escape). `onClosed` runs only for true.
DialogRoute* showDataLossConfirmationMessageBox(QWidget* context, std::function<void()> onClosed = {});

} // namespace movra
