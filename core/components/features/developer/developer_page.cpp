/*
 * A hand-testing page built from one cubit and a set of replaceable actions. A button press calls
 * the cubit, which awaits the image dialog and emits a new state, and the page answers a state by
 * building its whole column of buttons and pictures anew. The picture bytes live only in the
 * cubit's state, so a picture and the button that reopens it appear and vanish together. Button
 * handlers that need the page hold it through a QPointer, as a press may outlive it.
 */
#include "core/components/features/developer/developer_page.h"

#include "core/authentication/session/authentication_cubit.h"
#include "core/bloc/state_binding.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

#include <stdexcept>
#include <vector>

namespace movra {

namespace {

// Bytes that Qt can't decode leave the pixmap null, which circular() and the labels below have to
// cope with.
QPixmap pixmapOf(const QByteArray& bytes)
{
    QPixmap pixmap;
    pixmap.loadFromData(bytes);
    return pixmap;
}

// Cuts a picture to a disc on a transparent square. A null source gives the empty transparent
// square, so the avatar keeps its size even when the bytes can't be read.
QPixmap circular(const QPixmap& source, int diameter)
{
    QPixmap result(diameter, diameter);
    result.fill(Qt::transparent);
    if (source.isNull()) {
        return result;
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addEllipse(0, 0, diameter, diameter);
    painter.setClipPath(clip);
    // Expanding makes the shorter side fill the diameter, so the disc has no gaps: at diameter 50
    // a 200x100 source becomes 100x50, and the clip drops what lies outside the circle.
    painter.drawPixmap(0, 0,
                       source.scaled(diameter, diameter, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return result;
}

// The fallback for an unset crash action. It uses at() since that checks the index and throws,
// whereas operator[] on an empty vector would be undefined behaviour and might do nothing.
void crashOnPurpose()
{
    const std::vector<int> empty;
    // Throws std::out_of_range on purpose.
    [[maybe_unused]] const int value = empty.at(1);
}

} // namespace

DeveloperPageCubit::DeveloperPageCubit(EditImageDialogSeam editImage, QObject* parent)
    : Cubit(DeveloperPageState{}, parent)
    , m_editImage(std::move(editImage))
{
}

// The one way to the dialog for the four actions below. Without a dialog function it yields none,
// which callers can't tell from a dialog closed without a result.
QCoro::Task<std::optional<QByteArray>> DeveloperPageCubit::openDialog(QWidget* context, std::optional<QByteArray> image,
                                                                      bool isCircular)
{
    if (!m_editImage) {
        co_return std::nullopt;
    }
    // The lambda borrows the parameters by reference; that holds because they live in this
    // coroutine's frame until the awaited call has ended.
    co_return co_await guard([&] { return m_editImage(context, std::move(image), isCircular); });
}

// No load(): an action that shows only its failure, and as a load it would drop the answer of a
// read under way; its calls are awaited through guard().
QCoro::Task<> DeveloperPageCubit::editLogo(QWidget* context)
{
    // Cleared before the dialog opens, so a dialog closed without a result leaves no logo. The
    // avatar is carried over, as a state is always emitted whole.
    emitState(DeveloperPageState{std::nullopt, state().avatar});
    try {
        const std::optional<QByteArray> logo = co_await openDialog(context, std::nullopt, false);
        if (logo) {
            // Reads the avatar again after the wait instead of keeping a copy from before, so a
            // change made while the dialog was open isn't overwritten.
            emitState(DeveloperPageState{logo, state().avatar});
        }
    } catch (const OperationCancelled&) {
    }
}

// No load(), as for the action above: it shows only its failure and must not drop a read's answer.
QCoro::Task<> DeveloperPageCubit::editAvatar(QWidget* context)
{
    // Mirrors editLogo(): the avatar goes first, the logo stays, and only a real result fills the
    // avatar again.
    emitState(DeveloperPageState{state().logo, std::nullopt});
    try {
        const std::optional<QByteArray> avatar = co_await openDialog(context, std::nullopt, true);
        if (avatar) {
            emitState(DeveloperPageState{state().logo, avatar});
        }
    } catch (const OperationCancelled&) {
    }
}

// No load(), as for the action above: it shows only its failure and must not drop a read's answer.
QCoro::Task<> DeveloperPageCubit::reopenLogo(QWidget* context)
{
    const QPointer<QWidget> page(context);
    // A page that is gone or hidden gets no dialog, and the held logo stays as it is. The check
    // comes before the first wait; the page isn't touched after it.
    if (!page || !page->isVisible()) {
        co_return;
    }
    try {
        const std::optional<QByteArray> logo = co_await openDialog(context, state().logo, false);
        // Emitted without a check, unlike in editLogo(): a dialog closed without a result removes
        // the held logo. A cancelled wait skips this line and keeps it.
        emitState(DeveloperPageState{logo, state().avatar});
    } catch (const OperationCancelled&) {
    }
}

// No load(), as for the action above: it shows only its failure and must not drop a read's answer.
QCoro::Task<> DeveloperPageCubit::reopenAvatar(QWidget* context)
{
    const QPointer<QWidget> page(context);
    if (!page || !page->isVisible()) {
        co_return;
    }
    try {
        const std::optional<QByteArray> avatar = co_await openDialog(context, state().avatar, true);
        // None replaces the avatar too, and the next rebuild then drops both the picture and its
        // reopen button.
        emitState(DeveloperPageState{state().logo, avatar});
    } catch (const OperationCancelled&) {
    }
}

DeveloperPageActions DeveloperPage::actionsFor(AuthenticationCubit& authentication, EditImageDialogSeam editImage)
{
    // The returned actions may outlive the session's cubit, so they hold it weakly and refreshing
    // becomes a no-op once it is gone. The crash action stays unset here; the page's constructor
    // fills it in.
    const QPointer<AuthenticationCubit> session(&authentication);
    DeveloperPageActions actions;
    actions.refreshCredentials = [session] {
        if (session) {
            session->refreshKivoCredentials();
        }
    };
    actions.editImage = std::move(editImage);
    return actions;
}

// The cubit copies its dialog function from m_actions, not from the parameter, which has already
// been moved from. This relies on m_actions being declared before m_cubit.
DeveloperPage::DeveloperPage(DeveloperPageActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_cubit(new DeveloperPageCubit(m_actions.editImage, this))
{
    setObjectName(QStringLiteral("developer-page"));
    // Takes the keyboard focus when shown, without being a stop of the focus order.
    setFocusPolicy(Qt::ClickFocus);
    // From here on crash is never empty, which is why its button calls it without a check.
    if (!m_actions.crash) {
        m_actions.crash = crashOnPurpose;
    }
    // The layout has to be in place before the binding below, because rebuild() adds its column to
    // it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    buildFrom<DeveloperPageState>(*m_cubit, this, [this](const DeveloperPageState& state) { rebuild(state); });
}

void DeveloperPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void DeveloperPage::rebuild(const DeveloperPageState& state)
{
    // The press that caused this state may come from a button inside the old column, so the column
    // is deleted later, not under its own running handler. Hiding it keeps it from showing beside
    // the new one until then.
    if (m_column) {
        m_column->hide();
        m_column->deleteLater();
    }
    auto* column = new QWidget(this);
    m_column = column;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(8);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    const QPointer<DeveloperPage> self(this);
    // Names and places a button in one step. Capturing by reference is fine here, as the helper is
    // used only while rebuild() runs.
    auto button = [&](MovraButton* made, const char* name) {
        made->setObjectName(QString::fromLatin1(name));
        layout->addWidget(made, 0, Qt::AlignHCenter);
    };
    // Copied into the handler, so this press needs neither the page nor m_actions to be alive.
    const auto refresh = m_actions.refreshCredentials;
    button(MovraButton::primary(
               MovraButtonOptions().withLabel(QStringLiteral("Refresh Credentials")).withOnPressed([refresh] {
                   if (refresh) {
                       refresh();
                   }
               })),
           "refresh-credentials");
    const auto crash = m_actions.crash;
    button(
        MovraButton::link(MovraButtonOptions().withLabel(QStringLiteral("CRASH")).withOnPressed([crash] { crash(); })),
        "crash");
    button(MovraButton::link(MovraButtonOptions().withLabel(QStringLiteral("Edit Logo Dialog")).withOnPressed([self] {
               if (self) {
                   self->m_cubit->editLogo(self);
               }
           })),
           "edit-logo");
    button(MovraButton::link(MovraButtonOptions().withLabel(QStringLiteral("Edit Avatar Dialog")).withOnPressed([self] {
               if (self) {
                   self->m_cubit->editAvatar(self);
               }
           })),
           "edit-avatar");
    if (state.logo) {
        auto* logo = new QLabel();
        logo->setObjectName(QStringLiteral("logo-image"));
        logo->setFixedSize(400, 400);
        logo->setAlignment(Qt::AlignCenter);
        // Fits the whole picture into the square: 800x200 becomes 400x100, centred by the label.
        // The fixed size keeps the column's height steady for other shapes.
        logo->setPixmap(pixmapOf(*state.logo).scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        layout->addWidget(logo, 0, Qt::AlignHCenter);
        button(MovraButton::link(MovraButtonOptions()
                                     .withLabel(QStringLiteral("Open Cropped Image Dialog (Logo)"))
                                     .withOnPressed([self] {
                                         if (self) {
                                             self->m_cubit->reopenLogo(self);
                                         }
                                     })),
               "reopen-logo");
    }
    if (state.avatar) {
        // The picture is cut to the same diameter the avatar widget is given below, so the two
        // sizes must change together.
        const int diameter = avatarDiameter(AvatarSize::large);
        auto* picture = new QLabel();
        picture->setPixmap(circular(pixmapOf(*state.avatar), diameter));
        MovraCircularAvatarOptions options;
        options.size = AvatarSize::large;
        options.style = AvatarStyle::standard;
        options.hasBorder = false;
        auto* avatar = new MovraCircularAvatar(picture, options);
        avatar->setObjectName(QStringLiteral("avatar-image"));
        layout->addWidget(avatar, 0, Qt::AlignHCenter);
        button(MovraButton::link(MovraButtonOptions()
                                     .withLabel(QStringLiteral("Open Cropped Image Dialog (Avatar)"))
                                     .withOnPressed([self] {
                                         if (self) {
                                             self->m_cubit->reopenAvatar(self);
                                         }
                                     })),
               "reopen-avatar");
    }
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(column, 0, Qt::AlignCenter);
    // A child made while its parent is already on screen starts hidden, so a rebuild after the
    // first display needs this call.
    column->show();
}

} // namespace movra
