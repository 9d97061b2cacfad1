#include "core/design/theme/toolkit_theme.h"

#include "core/design/theme/kivo_theme.h"
#include "core/design/theme/scroll_bar_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <stdexcept>

namespace movra {

namespace {

class ThemeHolder;
class OverrideHolder;

// The widgets that carry a theme or a brightness override, with their holders. Only a handful of
// widgets carry one (a window, a dark page), and the lookup runs for every paint of every widget:
// a walk up the parents comparing against this short list costs far less than reading each
// parent's dynamic properties.
struct Holders
{
    const QWidget* owner = nullptr;
    ThemeHolder* theme = nullptr;
    OverrideHolder* override = nullptr;
};

std::vector<Holders>& registry()
{
    // Never destroyed: a widget that outlives main() still unregisters its holder safely.
    static auto* table = new std::vector<Holders>;
    return *table;
}

Holders* registered(const QWidget* owner)
{
    for (Holders& h : registry()) {
        if (h.owner == owner) {
            return &h;
        }
    }
    return nullptr;
}

template<class H>
H*& slotOf(Holders& holders);

template<>
ThemeHolder*& slotOf<ThemeHolder>(Holders& holders)
{
    return holders.theme;
}
template<>
OverrideHolder*& slotOf<OverrideHolder>(Holders& holders)
{
    return holders.override;
}

// Holds what is installed on a widget; a direct child object so it dies with the widget, and
// leaves the registry as it does.
template<class Self>
class RegisteredHolder : public QObject
{
public:
    RegisteredHolder(QWidget* owner, const QString& name) : QObject(owner), m_owner(owner) { setObjectName(name); }
    ~RegisteredHolder() override
    {
        Holders* holders = registered(m_owner);
        if (holders == nullptr) {
            return;
        }
        slotOf<Self>(*holders) = nullptr;
        if (holders->theme == nullptr && holders->override == nullptr) {
            auto& table = registry();
            table.erase(table.begin() + (holders - table.data()));
        }
    }
    RegisteredHolder(const RegisteredHolder&) = delete;
    RegisteredHolder& operator=(const RegisteredHolder&) = delete;

protected:
    // Called at the end of the holder's own constructor: only a fully built holder may be
    // reached through the registry (a cast to it from here, mid-construction, is undefined).
    void enrol(Self* self)
    {
        Holders* holders = registered(m_owner);
        if (holders == nullptr) {
            holders = &registry().emplace_back(Holders{m_owner});
        }
        slotOf<Self>(*holders) = self;
    }

private:
    const QWidget* m_owner;
};

class ThemeHolder : public RegisteredHolder<ThemeHolder>
{
public:
    ThemeHolder(QWidget* owner, ToolkitThemePtr theme)
        : RegisteredHolder(owner, QStringLiteral("movra-theme-holder"))
        , theme(std::move(theme))
    {
        enrol(this);
    }
    ToolkitThemePtr theme;
};

class OverrideHolder : public RegisteredHolder<OverrideHolder>
{
public:
    OverrideHolder(QWidget* owner, Brightness brightness)
        : RegisteredHolder(owner, QStringLiteral("movra-theme-override"))
        , brightness(brightness)
    {
        enrol(this);
    }
    Brightness brightness;
    // Cached result for the last outer theme, so repeated lookups do not rebuild tokens.
    ToolkitThemePtr cachedOuter;
    ToolkitThemePtr cachedResult;
};

template<class H>
H* holderOf(const QWidget* w)
{
    Holders* holders = registered(w);
    return holders == nullptr ? nullptr : slotOf<H>(*holders);
}

ToolkitThemePtr& appTheme()
{
    static ToolkitThemePtr theme;
    return theme;
}

const ToolkitThemePtr& applicationThemeRef()
{
    if (!appTheme()) {
        // Nothing installed yet (tools, tests): the application's own light theme.
        appTheme() = std::make_shared<const ToolkitTheme>(QuarroThemeData().light());
    }
    return appTheme();
}

// By reference: the holders (or the application) keep the theme, and a lookup copies no pointer
// on its way up.
const ToolkitThemePtr& resolve(const QWidget* widget)
{
    if (registry().empty()) {
        return applicationThemeRef();
    }
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const Holders* holders = registered(w);
        if (holders == nullptr) {
            continue;
        }
        if (holders->theme != nullptr) {
            return holders->theme->theme;
        }
        OverrideHolder* ov = holders->override;
        const ToolkitThemePtr& outer = resolve(w->parentWidget());
        if (ov->cachedOuter != outer || !ov->cachedResult) {
            ov->cachedOuter = outer;
            ov->cachedResult = std::make_shared<const ToolkitTheme>(applyBrightnessOverride(*outer, ov->brightness));
        }
        return ov->cachedResult;
    }
    return applicationThemeRef();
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
        new ThemeHolder(widget, std::move(theme));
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
    useThemedScrollBars();
    if (QApplication::palette() != appTheme()->palette) {
        QApplication::setPalette(appTheme()->palette);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        notifyThemeChanged(window);
    }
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
        new OverrideHolder(widget, brightness);
    }
    notifyThemeChanged(widget);
}

namespace {

// The one listener of a window for its resizes, which it hands to every watcher of that window.
// Each watcher used to filter the window's events itself; a watcher that a resize builds or deletes
// while the window's filters run changes that very list of filters, which the toolkit compacts as
// it goes, and other watchers then missed the resize and kept the layout of the old size.
class WindowResizeHub : public QObject
{
public:
    static WindowResizeHub* of(QWidget* window)
    {
        if (auto* hub = window->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly)) {
            return static_cast<WindowResizeHub*>(hub);
        }
        return new WindowResizeHub(window);
    }

    void add(DisplaySizeWatcher* watcher)
    {
        m_watchers.removeAll(nullptr);
        if (!m_watchers.contains(watcher)) {
            m_watchers.append(watcher);
        }
    }
    void remove(DisplaySizeWatcher* watcher) { m_watchers.removeAll(watcher); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            // A copy: what a watcher's listeners build or delete does not change this walk.
            const QList<QPointer<DisplaySizeWatcher>> watchers = m_watchers;
            for (const QPointer<DisplaySizeWatcher>& watcher : watchers) {
                if (watcher) {
                    watcher->refresh();
                }
            }
        }
        return false;
    }

private:
    explicit WindowResizeHub(QWidget* window) : QObject(window)
    {
        setObjectName(name());
        window->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("movra-window-resize-hub"); }

    QList<QPointer<DisplaySizeWatcher>> m_watchers;
};

} // namespace

DisplaySizeWatcher::DisplaySizeWatcher(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
    , m_current(displaySizeOf(widget))
{
    m_widget->installEventFilter(this);
    rehook();
}

void DisplaySizeWatcher::rehook()
{
    QWidget* window = m_widget->window();
    if (m_window == window) {
        return;
    }
    if (m_hub) {
        static_cast<WindowResizeHub*>(m_hub.data())->remove(this);
    }
    m_hub = nullptr;
    m_window = window;
    if (m_window != m_widget) {
        auto* hub = WindowResizeHub::of(m_window);
        hub->add(this);
        m_hub = hub;
    }
    // A widget taken out of its window (let go of, to be deleted) is a hidden window of its own:
    // its size says nothing until it is shown, when it is checked again.
    if (m_window == m_widget && !m_widget->isVisible()) {
        return;
    }
    check();
}

void DisplaySizeWatcher::refresh()
{
    check();
}

void DisplaySizeWatcher::check()
{
    const DisplaySize now = displaySizeOf(m_widget);
    if (now != m_current) {
        m_current = now;
        emit changed(now);
    }
}

bool DisplaySizeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && event->type() == QEvent::ParentChange) {
        rehook();
    }
    if (watched == m_widget && event->type() == QEvent::Show) {
        rehook();
        check();
    }
    if (watched == m_widget && event->type() == QEvent::Resize) {
        // The widget itself is the window, or follows the window's width: either way a second
        // look that costs nothing when the size class stays.
        check();
    }
    return false;
}

} // namespace movra
