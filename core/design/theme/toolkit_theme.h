#pragma once

#include "core/design/theme/movra_theme_data.h"

#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace movra {

// The application-wide theme of the widget toolkit: a brightness, the palette that plain
// Qt widgets use, and a list of typed extensions (the Movra tokens, the older colour set).
struct ToolkitTheme
{
    Brightness brightness = Brightness::light;
    QPalette palette;
    std::vector<std::any> extensions;

    template<class T>
    const T* extension() const
    {
        for (const auto& e : extensions) {
            if (const T* p = std::any_cast<T>(&e)) {
                return p;
            }
        }
        return nullptr;
    }

    template<class T>
    void removeExtensions()
    {
        std::erase_if(extensions, [](const std::any& e) { return std::any_cast<T>(&e) != nullptr; });
    }

    // The Movra tokens of this theme. A theme without them is a programming error: it throws.
    const MovraThemeData& movra() const;
};

using ToolkitThemePtr = std::shared_ptr<const ToolkitTheme>;

// A palette for plain Qt widgets from the colour roles.
QPalette paletteFor(const MovraColor& color);

// The event every widget below a theme change receives (after update() and updateGeometry()).
QEvent::Type themeChangeEventType();

// Installs a theme for a widget and everything below it.
void setWidgetTheme(QWidget* widget, ToolkitThemePtr theme);
// The theme used where no widget up the parent chain carries one. The root installs it; plain Qt
// widgets and popups follow it through the application palette, and every widget is told.
void setApplicationTheme(ToolkitThemePtr theme);
// The brightness of the platform's own palette, as it was before the application installed a
// theme of its own.
Brightness platformBrightness();

// The theme of a widget's context: the nearest installed theme up the parent chain
// (applying brightness overrides on the way), else the application theme.
ToolkitThemePtr toolkitThemeOf(const QWidget* widget);
// Shorthand for the Movra tokens of a widget's context.
const MovraThemeData& movraOf(const QWidget* widget);

// The display size of a widget's context: classified from the width of its window.
DisplaySize displaySizeOf(const QWidget* widget);

// Re-themes a subtree for another brightness: the current edition's data for that
// brightness replaces the Movra tokens; every other extension and the palette stay.
ToolkitTheme applyBrightnessOverride(const ToolkitTheme& outer, Brightness brightness);

// Marks `widget` so that it and its subtree see the theme of their context overridden
// for `brightness` (the loading page renders itself dark this way).
void setThemeBrightnessOverride(QWidget* widget, Brightness brightness);

// Re-sends the theme change to a subtree (after reparenting into another theme).
void notifyThemeChanged(QWidget* widget);

// Reports when the display size of a widget's window changes.
class DisplaySizeWatcher : public QObject
{
    Q_OBJECT
public:
    explicit DisplaySizeWatcher(QWidget* widget);
    DisplaySize current() const { return m_current; }
    // Compares the window's size class with the last one seen, reporting a change.
    void refresh();

signals:
    void changed(movra::DisplaySize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rehook();
    void check();

    QWidget* m_widget;
    QPointer<QWidget> m_window;
    // The window's resize listener this watcher is registered with (it forgets deleted watchers).
    QPointer<QObject> m_hub;
    DisplaySize m_current;
};

} // namespace movra
