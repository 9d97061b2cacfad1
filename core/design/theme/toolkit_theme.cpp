#include "core/design/theme/toolkit_theme.h"

#include "core/design/older/kivo_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace movra {

namespace {

// Holds the theme installed on a widget; a direct child object so it dies with the widget.
class ThemeHolder : public QObject
{
public:
    ThemeHolder(QObject* parent, ToolkitThemePtr theme) : QObject(parent), theme(std::move(theme))
    {
        setObjectName(QStringLiteral("movra-theme-holder"));
    }
    ToolkitThemePtr theme;
};

class OverrideHolder : public QObject
{
public:
    OverrideHolder(QObject* parent, Brightness brightness) : QObject(parent), brightness(brightness)
    {
        setObjectName(QStringLiteral("movra-theme-override"));
    }
    Brightness brightness;
    // Cached result for the last outer theme, so repeated lookups do not rebuild tokens.
    ToolkitThemePtr cachedOuter;
    ToolkitThemePtr cachedResult;
};

ToolkitThemePtr& appTheme()
{
    static ToolkitThemePtr theme;
    return theme;
}

// The holders are found through a dynamic property, not by scanning children: a widget
// with thousands of rows must not make every row's theme lookup linear in its row count.
constexpr const char* kThemeHolderProperty = "_movra_theme_holder";
constexpr const char* kOverrideHolderProperty = "_movra_theme_override";

template <class H>
const char* propertyFor();
template <>
const char* propertyFor<ThemeHolder>()
{
    return kThemeHolderProperty;
}
template <>
const char* propertyFor<OverrideHolder>()
{
    return kOverrideHolderProperty;
}

template <class H>
H* holderOf(const QWidget* w)
{
    if (w->dynamicPropertyNames().isEmpty()) {
        return nullptr;
    }
    const QVariant v = w->property(propertyFor<H>());
    return v.isValid() ? static_cast<H*>(v.value<QObject*>()) : nullptr;
}

template <class H>
void attachHolder(QWidget* w, H* holder)
{
    w->setProperty(propertyFor<H>(), QVariant::fromValue<QObject*>(holder));
}

ToolkitThemePtr resolve(const QWidget* widget)
{
    if (widget == nullptr) {
        return applicationTheme();
    }
    if (auto* holder = holderOf<ThemeHolder>(widget)) {
        return holder->theme;
    }
    ToolkitThemePtr outer = resolve(widget->parentWidget());
    if (auto* ov = holderOf<OverrideHolder>(widget)) {
        if (ov->cachedOuter != outer || !ov->cachedResult) {
            ov->cachedOuter = outer;
            ov->cachedResult = std::make_shared<const ToolkitTheme>(applyBrightnessOverride(*outer, ov->brightness));
        }
        return ov->cachedResult;
    }
    return outer;
}

} // namespace

const MovraThemeData& ToolkitTheme::movra() const
{
    if (const auto* d = extension<MovraThemeData>()) {
        return *d;
    }
    throw std::logic_error("the toolkit theme carries no MovraThemeData");
}

QPalette paletteFor(const MovraColor& c)
{
    QPalette p;
    const QColor text = QColor::fromRgba(c.textPrimary);
    p.setColor(QPalette::Window, QColor::fromRgba(c.background));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor::fromRgba(c.surface));
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(c.background));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor::fromRgba(c.surface));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor::fromRgba(c.primary));
    p.setColor(QPalette::HighlightedText, QColor::fromRgba(c.white));
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(c.textPlaceholder));
    p.setColor(QPalette::ToolTipBase, QColor::fromRgba(c.surface));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor::fromRgba(c.primary));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor::fromRgba(c.textPlaceholder));
    }
    return p;
}

QEvent::Type themeChangeEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void notifyThemeChanged(QWidget* widget)
{
    if (widget == nullptr) {
        return;
    }
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    all.prepend(widget);
    for (QWidget* w : all) {
        w->update();
        w->updateGeometry();
        QEvent e(themeChangeEventType());
        QCoreApplication::sendEvent(w, &e);
    }
}

void setWidgetTheme(QWidget* widget, ToolkitThemePtr theme)
{
    if (widget == nullptr || !theme) {
        return;
    }
    if (auto* holder = holderOf<ThemeHolder>(widget)) {
        holder->theme = std::move(theme);
    } else {
        attachHolder(widget, new ThemeHolder(widget, std::move(theme)));
    }
    widget->setPalette(toolkitThemeOf(widget)->palette);
    notifyThemeChanged(widget);
}

// The palette the platform gave the application, kept from before the application's own theme
// replaced it: "follow the system" must not read back the application's choice.
const QPalette& platformPalette()
{
    static const QPalette palette = QGuiApplication::palette();
    return palette;
}

Brightness platformBrightness()
{
    const QPalette& palette = platformPalette();
    return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness()
        ? Brightness::dark
        : Brightness::light;
}

void setApplicationTheme(ToolkitThemePtr theme)
{
    appTheme() = std::move(theme);
    if (!appTheme() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // Widgets with a style sheet, popups and other windows take the application's palette, not
    // their parent's: only an application-wide palette brings every plain Qt widget to the theme.
    (void)platformPalette();
    if (QApplication::palette() != appTheme()->palette) {
        QApplication::setPalette(appTheme()->palette);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        notifyThemeChanged(window);
    }
}

ToolkitThemePtr applicationTheme()
{
    if (!appTheme()) {
        // Nothing installed yet (tools, tests): the application's own light theme.
        appTheme() = std::make_shared<const ToolkitTheme>(QuarroThemeData().light());
    }
    return appTheme();
}

ToolkitThemePtr toolkitThemeOf(const QWidget* widget)
{
    return resolve(widget);
}

const MovraThemeData& movraOf(const QWidget* widget)
{
    // The returned reference lives as long as the theme object, which its holder keeps.
    return toolkitThemeOf(widget)->movra();
}

DisplaySize displaySizeOf(const QWidget* widget)
{
    if (widget == nullptr) {
        return DisplaySize::large;
    }
    return displaySizeFromWidth(widget->window()->width());
}

ToolkitTheme applyBrightnessOverride(const ToolkitTheme& outer, Brightness brightness)
{
    AppName edition = AppName::movra;
    if (const auto* data = outer.extension<MovraThemeData>()) {
        edition = data->information.appName;
    }
    ToolkitTheme copy = outer;
    copy.removeExtensions<MovraThemeData>();
    copy.extensions.emplace_back(MovraThemeData::forEdition(edition, brightness));
    copy.brightness = brightness;
    return copy;
}

void setThemeBrightnessOverride(QWidget* widget, Brightness brightness)
{
    if (widget == nullptr) {
        return;
    }
    if (auto* ov = holderOf<OverrideHolder>(widget)) {
        ov->brightness = brightness;
        ov->cachedResult.reset();
    } else {
        attachHolder(widget, new OverrideHolder(widget, brightness));
    }
    notifyThemeChanged(widget);
}

DisplaySizeWatcher::DisplaySizeWatcher(QWidget* widget)
    : QObject(widget), widget_(widget), current_(displaySizeOf(widget))
{
    widget_->installEventFilter(this);
    rehook();
}

void DisplaySizeWatcher::rehook()
{
    QWidget* window = widget_->window();
    if (window_ == window) {
        return;
    }
    if (window_ && window_ != widget_) {
        window_->removeEventFilter(this);
    }
    window_ = window;
    if (window_ != widget_) {
        window_->installEventFilter(this);
    }
    check();
}

void DisplaySizeWatcher::check()
{
    const DisplaySize now = displaySizeOf(widget_);
    if (now != current_) {
        current_ = now;
        emit changed(now);
    }
}

bool DisplaySizeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
        rehook();
    }
    if (watched == window_ && event->type() == QEvent::Resize) {
        check();
    }
    return false;
}

} // namespace movra
