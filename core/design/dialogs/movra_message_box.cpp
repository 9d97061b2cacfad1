/*
 * Builds short modal messages and shows them as routes on a dialog navigator. The show helpers
 * hand a builder to showMovraDialog(), connect their close callback to the route that comes back,
 * and then let answerLater() apply a preset answer. Pressed actions close the box through
 * popCurrent(), whose value becomes the route's result, so callers learn the outcome from the
 * route and not from the box. The preset answer is one static value shared by the whole process
 * and is used up by the next helper call.
 */
#include "core/design/dialogs/movra_message_box.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n.h"
#include "core/failure_texts/error_box_texts.h"
#include "tulm_api/failures/failure.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace movra {

namespace {

std::optional<MessageBoxAnswer>& nextAnswer()
{
    static std::optional<MessageBoxAnswer> answer;
    return answer;
}

// Applies the test seam's answer to a box that was just shown.
void answerLater(DialogRoute* route)
{
    // The answer is taken before the route is checked, so a box that could not be shown still uses
    // it up and it cannot reach a later box.
    const auto answer = MovraMessageBox::takeNextAnswer();
    if (!answer || route == nullptr) {
        return;
    }
    // The zero timer fires once control is back in the event loop, so the caller already holds the
    // route and can listen to it. By then the route may have closed, hence the guard and the
    // isActive() check.
    QPointer<DialogRoute> guard(route);
    QTimer::singleShot(0, route, [guard, answer] {
        if (!guard || !guard->isActive()) {
            return;
        }
        auto* box = qobject_cast<MovraMessageBox*>(guard->dialog());
        if (box == nullptr) {
            return;
        }
        MovraButton* button = nullptr;
        if (box->buttonBar()) {
            switch (*answer) {
            case MessageBoxAnswer::primary: button = box->buttonBar()->primaryButton(); break;
            case MessageBoxAnswer::secondary: button = box->buttonBar()->secondaryButton(); break;
            case MessageBoxAnswer::tertiary: button = box->buttonBar()->tertiaryButton(); break;
            case MessageBoxAnswer::dismiss: break;
            }
        }
        if (*answer == MessageBoxAnswer::dismiss) {
            box->requestClose();
        } else if (button != nullptr) {
            // An answer naming a button the bar does not return does nothing: the box stays open
            // and the answer is spent.
            button->click();
        }
    });
}

} // namespace

// Static because the constructor calls it to feed the base class, before any member of the box
// exists.
MovraBasicDialogOptions MovraMessageBox::makeOptions(const QString& title, const QString& text, MessageBoxStyle style,
                                                     MovraBottomButtonBarAction primary,
                                                     std::optional<MovraBottomButtonBarAction> secondary,
                                                     std::optional<MovraBottomButtonBarAction> tertiary)
{
    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::messageBox;
    o.constraints = MovraDialogConstraints::maxWidthOf(640);
    const std::optional<TextColor> titleColor =
        style == MessageBoxStyle::error ? std::optional<TextColor>(TextColor::error) : std::nullopt;
    // The builder holds copies, since the stored function can outlive the references passed in
    // here.
    o.headlineBuilder = [title, titleColor](QWidget* parent) {
        return new MovraDialogHeadlineBar(title, {}, titleColor, parent);
    };
    // Made without a parent and handed on as the dialog's content. The constructor finds it again
    // through options().content, as a static method cannot store it in m_textWidget.
    auto* textWidget = new MovraText(MovraTextDef::bodyLarge(text));
    textWidget->setObjectName(QStringLiteral("movra-message-box-text"));
    o.content = textWidget;
    o.primaryAction = std::move(primary);
    o.secondaryAction = std::move(secondary);
    o.tertiaryAction = std::move(tertiary);
    return o;
}

MovraMessageBox::MovraMessageBox(const QString& title, const QString& text, MessageBoxStyle style,
                                 MovraBottomButtonBarAction primaryAction,
                                 std::optional<MovraBottomButtonBarAction> secondaryAction,
                                 std::optional<MovraBottomButtonBarAction> tertiaryAction, QWidget* parent)
    : MovraBasicDialog(makeOptions(title, text, style, std::move(primaryAction), std::move(secondaryAction),
                                   std::move(tertiaryAction)),
                       parent)
    , m_title(title)
    , m_text(text)
    , m_style(style)
{
    setObjectName(QStringLiteral("movra-message-box"));
    m_textWidget = qobject_cast<MovraText*>(options().content);
}

MovraMessageBox* MovraMessageBox::dataLossConfirmation(std::function<void()> onCancelEditing,
                                                       std::function<void()> onContinueEditing, QWidget* parent)
{
    // Nothing here closes the box when an action is pressed: the two callbacks have to do it, as
    // showDataLossConfirmationMessageBox() does with popCurrent(true) and popCurrent(false).
    return new MovraMessageBox(
        dialog_texts::dataLossTitle(), dialog_texts::dataLossText(), MessageBoxStyle::standard,
        MovraBottomButtonBarAction(dialog_texts::dataLossCancelEditing(), ActionCallback(std::move(onCancelEditing))),
        MovraBottomButtonBarAction(dialog_texts::dataLossContinueEditing(),
                                   ActionCallback(std::move(onContinueEditing))),
        std::nullopt, parent);
}

bool MovraMessageBox::popCurrent(const QVariant& result)
{
    return MovraBasicDialog::popCurrent(result);
}

void MovraMessageBox::setNextAnswer(std::optional<MessageBoxAnswer> answer)
{
    nextAnswer() = answer;
}

std::optional<MessageBoxAnswer> MovraMessageBox::takeNextAnswer()
{
    return std::exchange(nextAnswer(), std::nullopt);
}

MovraBottomButtonBarAction popAction(const QString& label, const QVariant& result, std::function<void()> then)
{
    return MovraBottomButtonBarAction(label, ActionCallback([result, then] {
                                          // `then` runs before the pop, so whoever waits for the
                                          // route's result finds the work of `then` already
                                          // started.
                                          if (then) {
                                              then();
                                          }
                                          MovraMessageBox::popCurrent(result);
                                      }));
}

DialogRoute* showMovraDialog(QWidget* context, const std::function<QWidget*(QWidget* parent)>& builder,
                             DialogRouteOptions options)
{
    DialogNavigator* navigator = DialogNavigator::of(context);
    return navigator != nullptr ? navigator->push(builder, options) : nullptr;
}

DialogRoute* showMessageBox(QWidget* context, MovraBottomButtonBarAction primaryAction, const QString& text,
                            const QString& title, std::optional<MovraBottomButtonBarAction> secondaryAction,
                            std::optional<MovraBottomButtonBarAction> tertiaryAction)
{
    // The builder refers to this function's parameters by reference, so push() has to call it
    // before returning. The same holds for the error box below, whose texts are a local variable.
    DialogRoute* route = showMovraDialog(context, [&](QWidget* parent) {
        return new MovraMessageBox(title, text, MessageBoxStyle::standard, primaryAction, secondaryAction,
                                   tertiaryAction, parent);
    });
    answerLater(route);
    return route;
}

ErrorBoxContent errorBoxContent(const Failure& failure)
{
    if (L10n::isLoaded()) {
        const ErrorBoxTexts texts = errorBoxTexts(failure);
        return {texts.title, texts.description};
    }
    // Before any language is loaded (tools, early start-up) the generic English texts.
    return {dialog_texts::error(),
            QStringLiteral("An error has occurred in our system. Please try again a little later. If this error "
                           "continues to occur, please contact Movra support.")};
}

DialogRoute* showMovraErrorMessageBox(QWidget* context, const Failure& failure, std::function<void()> onClosed)
{
    const ErrorBoxContent content = errorBoxContent(failure);
    DialogRoute* route = showMovraDialog(context, [&](QWidget* parent) {
        return new MovraMessageBox(content.title, content.description, MessageBoxStyle::error,
                                   popAction(dialog_texts::close()), std::nullopt, std::nullopt, parent);
    });
    // The route is both sender and context, so the connection ends with it. The result is ignored
    // here, which is why every way of closing counts.
    if (route != nullptr && onClosed) {
        QObject::connect(route, &DialogRoute::finished, route, [onClosed](const QVariant&) { onClosed(); });
    }
    answerLater(route);
    return route;
}

DialogRoute* showDataLossConfirmationMessageBox(QWidget* context, std::function<void()> onClosed)
{
    DialogRoute* route = showMovraDialog(context, [](QWidget* parent) {
        return MovraMessageBox::dataLossConfirmation([] { MovraMessageBox::popCurrent(true); },
                                                     [] { MovraMessageBox::popCurrent(false); }, parent);
    });
    if (route != nullptr && onClosed) {
        QObject::connect(route, &DialogRoute::finished, route, [onClosed](const QVariant& result) {
            // Only a valid true counts. "Continue editing" delivers false, and a barrier click or
            // Escape delivers an invalid value; neither runs onClosed.
            if (result.isValid() && result.toBool()) {
                onClosed();
            }
        });
    }
    answerLater(route);
    return route;
}

} // namespace movra
