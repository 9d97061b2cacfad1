#pragma once

#include "core/design/dialogs/movra_basic_dialog.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraButton;

struct MovraSimpleDialogOptions
{
    QString title;
    QWidget* content = nullptr;
    QWidget* header = nullptr;
    std::function<bool()> hasDataChanged;
    // The headline's close button; without it the button takes the dialog's close path.
    std::function<void()> onClose;
    std::optional<MovraBottomButtonBarAction> primaryAction;
    std::optional<MovraBottomButtonBarAction> secondaryAction;
    std::optional<MovraBottomButtonBarAction> tertiaryAction;
    bool fullWidth = false; // no maximum width on large displays
    MovraDialogContentStyle contentStyle = MovraDialogContentStyle::expanded;
};

// One content with an optional band above it; at most 880 wide unless fullWidth.
class MovraSimpleDialog : public MovraBasicDialog
{
    Q_OBJECT
public:
    explicit MovraSimpleDialog(MovraSimpleDialogOptions options, QWidget* parent = nullptr);

private:
    static MovraBasicDialogOptions basicOptions(MovraSimpleDialogOptions options);
};

// The headline of the sign-in screens: back and advanced-functions buttons when given, the
// sign-in logo at the right edge.
class MovraLogoDialogHeadlineBar : public QWidget
{
    Q_OBJECT
public:
    MovraLogoDialogHeadlineBar(std::function<void()> onBack, std::function<void()> onAdvancedFunctions,
                               QWidget* parent = nullptr);
    MovraButton* backButton() const { return m_back; }
    MovraButton* advancedButton() const { return m_advanced; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MovraButton* m_back = nullptr;
    MovraButton* m_advanced = nullptr;
};

struct MovraAuthenticationDialogOptions
{
    QWidget* content = nullptr;
    std::optional<QString> title;
    std::optional<MovraBottomButtonBarAction> primaryAction;
    std::optional<MovraBottomButtonBarAction> secondaryAction;
    std::function<void()> onBack;
    std::function<void()> onAdvancedFunctions;
};

// The fixed 600 x 445 box of the sign-in, branch selection and recovery screens.
class MovraAuthenticationDialog : public MovraBasicDialog
{
    Q_OBJECT
public:
    explicit MovraAuthenticationDialog(MovraAuthenticationDialogOptions options, QWidget* parent = nullptr);

private:
    static MovraBasicDialogOptions basicOptions(MovraAuthenticationDialogOptions options);
};

struct MovraVersionInfo
{
    QString version;
    QString buildNumber;
};

// Version and legal texts: the application's name and version beside the sign-in logo, the
// caller's children below, one "Close" button.
class MovraAboutDialog : public MovraBasicDialog
{
    Q_OBJECT
public:
    MovraAboutDialog(std::optional<MovraVersionInfo> versionInfo, const QList<QWidget*>& children,
                     QWidget* parent = nullptr);

    // "1.0.6 (42)"; empty without version information.
    static QString versionText(const std::optional<MovraVersionInfo>& versionInfo);

private:
    static MovraBasicDialogOptions basicOptions(const std::optional<MovraVersionInfo>& versionInfo,
                                                const QList<QWidget*>& children);
};

} // namespace movra
