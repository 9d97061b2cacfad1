/*
 * Translates small option structs into the options of the basic dialog, which does the actual
 * layout and closing. Each dialog class has a static basicOptions() that runs before its base is
 * constructed, so it can use nothing but its arguments. Headlines are passed as builders that
 * capture copies, while contents are finished widgets handed over by pointer. The sign-in headline
 * is a widget of its own that paints its background.
 */
#include "core/design/dialogs/movra_simple_dialog.h"

#include "core/design/brand/brand_assets.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/focus/screen_order.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace movra {

namespace {

// The enclosing dialog is looked up when the function runs, so `inside` need not be part of a
// dialog yet when the headline is built. `inside` must outlive the function; here it goes to a
// headline bar that is a child of that widget.
std::function<void()> closePathOf(QWidget* inside)
{
    return [inside] {
        if (auto* d = MovraBasicDialog::of(inside)) {
            d->requestClose();
        }
    };
}

} // namespace

MovraBasicDialogOptions MovraSimpleDialog::basicOptions(MovraSimpleDialogOptions options)
{
    MovraBasicDialogOptions o;
    // At full screen the frame ignores constraints anyway.
    if (!options.fullWidth) {
        o.constraints = MovraDialogConstraints::maxWidthOf(880);
    }
    // Only the title and the close callback are copied for the builder, so it does not keep the
    // whole option struct with its content pointers.
    const QString title = options.title;
    const std::function<void()> onClose = options.onClose;
    o.headlineBuilder = [title, onClose](QWidget* p) {
        return new MovraDialogHeadlineBar(title, onClose ? onClose : closePathOf(p), std::nullopt, p);
    };
    o.header = options.header;
    o.content = options.content;
    o.contentStyle = options.contentStyle;
    o.hasDataChanged = options.hasDataChanged;
    o.primaryAction = options.primaryAction;
    o.secondaryAction = options.secondaryAction;
    o.tertiaryAction = options.tertiaryAction;
    return o;
}

MovraSimpleDialog::MovraSimpleDialog(MovraSimpleDialogOptions options, QWidget* parent)
    : MovraBasicDialog(basicOptions(std::move(options)), parent)
{
    setObjectName(QStringLiteral("movra-simple-dialog"));
}

MovraLogoDialogHeadlineBar::MovraLogoDialogHeadlineBar(std::function<void()> onBack,
                                                       std::function<void()> onAdvancedFunctions, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(80);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(16, 16, 0, 0);
    l->setSpacing(8);
    // A button exists only when its callback was given; otherwise its accessor returns null, so
    // callers have to check.
    if (onBack) {
        m_back = MovraButton::link(
            MovraButtonOptions().withLabel(dialog_texts::back()).withIcon(0xE01E).withOnPressed(std::move(onBack)),
            this);
        m_back->setObjectName(QStringLiteral("logo-headline-back"));
        markAsBackControl(m_back);
        l->addWidget(m_back, 0, Qt::AlignTop);
    }
    if (onAdvancedFunctions) {
        m_advanced = MovraButton::tertiary(MovraButtonOptions()
                                               .withIcon(0xE004)
                                               .withTooltip(dialog_texts::advancedFunctions())
                                               .withOnPressed(std::move(onAdvancedFunctions)),
                                           this);
        m_advanced->setObjectName(QStringLiteral("logo-headline-advanced"));
        l->addWidget(m_advanced, 0, Qt::AlignTop);
    }
    // The stretch pushes the logo to the right edge, with two buttons, one or none before it.
    l->addStretch(1);
    // The logo keeps its 2:1 shape inside the 64 pixels left under the top inset.
    auto* logo = new LoginLogo(this, 128, 64, this);
    logo->setObjectName(QStringLiteral("logo-headline-logo"));
    l->addWidget(logo, 0, Qt::AlignRight | Qt::AlignTop);
}

void MovraLogoDialogHeadlineBar::paintEvent(QPaintEvent*)
{
    // The colour is looked up at each paint, so a repaint after a theme change picks up the new
    // surface.
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.surface));
}

MovraBasicDialogOptions MovraAuthenticationDialog::basicOptions(MovraAuthenticationDialogOptions options)
{
    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::shrinked;
    o.constraints = MovraDialogConstraints::tight(600, 445);
    o.surfaceRoleBackground = true;
    auto onBack = options.onBack;
    auto onAdvanced = options.onAdvancedFunctions;
    o.headlineBuilder = [onBack, onAdvanced](QWidget* p) {
        return new MovraLogoDialogHeadlineBar(onBack, onAdvanced, p);
    };
    // The column is created without a parent and handed on as the dialog's content.
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The title belongs to the content because this dialog's headline holds only buttons and the
    // logo. The gap of 16 is added together with it, so content without a title starts at the top.
    if (options.title) {
        l->addWidget(new MovraText(MovraTextDef::headlineLarge(*options.title), column));
        l->addSpacing(16);
    }
    if (options.content) {
        // Adding the widget to the layout makes it a child of the column; stretch 1 gives it the
        // height the title leaves.
        l->addWidget(options.content, 1);
    }
    o.content = column;
    o.primaryAction = options.primaryAction;
    o.secondaryAction = options.secondaryAction;
    return o;
}

MovraAuthenticationDialog::MovraAuthenticationDialog(MovraAuthenticationDialogOptions options, QWidget* parent)
    : MovraBasicDialog(basicOptions(std::move(options)), parent)
{
    setObjectName(QStringLiteral("movra-authentication-dialog"));
}

QString MovraAboutDialog::versionText(const std::optional<MovraVersionInfo>& versionInfo)
{
    if (!versionInfo) {
        return {};
    }
    // The two-argument arg() fills both places in one pass, so a percent sign followed by a digit
    // inside the version is not taken for a place marker.
    return QStringLiteral("%1 (%2)").arg(versionInfo->version, versionInfo->buildNumber);
}

MovraBasicDialogOptions MovraAboutDialog::basicOptions(const std::optional<MovraVersionInfo>& versionInfo,
                                                       const QList<QWidget*>& children)
{
    MovraBasicDialogOptions o;
    o.contentStyle = MovraDialogContentStyle::messageBox;
    o.constraints = MovraDialogConstraints::maxWidthOf(640);
    // Used for the headline and beside the logo. Qt falls back to the application name when no
    // display name is set.
    QString name = QGuiApplication::applicationDisplayName();
    o.headlineBuilder = [name](QWidget* p) { return new MovraDialogHeadlineBar(name, {}, std::nullopt, p); };
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* top = new QWidget(content);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    row->addWidget(new LoginLogo(top, std::nullopt, 48, top), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(new MovraText(MovraTextDef::headlineSmall(name), top));
    // Without version information the line is still created, with an empty text, so it can be
    // found by its object name either way.
    auto* version = new MovraText(MovraTextDef::bodyMedium(versionText(versionInfo)), top);
    version->setObjectName(QStringLiteral("about-version"));
    texts->addWidget(version);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->addWidget(top);
    // The children appear in the order given and become children of the content widget, which then
    // deletes them with itself.
    for (QWidget* child : children) {
        column->addWidget(child);
    }
    o.content = content;
    // No result is given, so the route finishes with an invalid value, just as after a dismissal.
    o.primaryAction = popAction(dialog_texts::close());
    return o;
}

MovraAboutDialog::MovraAboutDialog(std::optional<MovraVersionInfo> versionInfo, const QList<QWidget*>& children,
                                   QWidget* parent)
    : MovraBasicDialog(basicOptions(versionInfo, children), parent)
{
    setObjectName(QStringLiteral("movra-about-dialog"));
}

} // namespace movra
