#pragma once

#if defined(MOVRA_PRODUCTION)
#error "The developer page is not part of production builds"
#endif

#include "core/bloc/state_holder.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace movra {

class AuthenticationCubit;

// Opens the image upload and crop dialog with an optional start image; yields the cropped
// bytes, or none when the dialog was closed without a result.
using EditImageDialogSeam = std::function<QCoro::Task<std::optional<QByteArray>>(
    QWidget* context, std::optional<QByteArray> image, bool isCircular)>;

struct DeveloperPageState
{
    std::optional<QByteArray> logo;
    std::optional<QByteArray> avatar;
    bool operator==(const DeveloperPageState&) const = default;
};

// The page's two cropped images and the dialog round trips that fill them.
class DeveloperPageCubit : public Cubit<DeveloperPageState>
{
public:
    explicit DeveloperPageCubit(EditImageDialogSeam editImage, QObject* parent = nullptr);

    // Clears the value, opens the dialog without a start image and keeps what it returns.
    QCoro::Task<> editLogo(QWidget* context);
    QCoro::Task<> editAvatar(QWidget* context);
    // Opens the dialog with the held image; its result (or none) replaces the value.
    QCoro::Task<> reopenLogo(QWidget* context);
    QCoro::Task<> reopenAvatar(QWidget* context);

private:
    QCoro::Task<std::optional<QByteArray>> openDialog(QWidget* context, std::optional<QByteArray> image,
                                                      bool isCircular);

    EditImageDialogSeam m_editImage;
};

struct DeveloperPageActions
{
    // Refreshes the session's tokens when they have expired.
    std::function<void()> refreshCredentials;
    EditImageDialogSeam editImage;
    // What "CRASH" does: by default an out-of-range error that nothing catches, which ends
    // the program through the crash reporting.
    std::function<void()> crash;
};

// Tools for checking parts of the system by hand (route "/developer", non-production builds
// only): refresh the tokens, crash on purpose, and the image dialog for a logo and an avatar.
// Its texts are fixed English texts.
class DeveloperPage : public QWidget
{
    Q_OBJECT
public:
    explicit DeveloperPage(DeveloperPageActions actions, QWidget* parent = nullptr);

    // The actions of the application's session.
    static DeveloperPageActions actionsFor(AuthenticationCubit& authentication, EditImageDialogSeam editImage);

    DeveloperPageCubit* cubit() const { return m_cubit; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(const DeveloperPageState& state);

    DeveloperPageActions m_actions;
    DeveloperPageCubit* m_cubit;
    QPointer<QWidget> m_column;
};

} // namespace movra
