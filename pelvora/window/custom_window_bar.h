#pragma once

#include <QAbstractButton>
#include <QSize>
#include <QWidget>

namespace movra {

class WindowControls;

// One of the three window buttons, drawn in the bar's colours.
class WindowButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind { minimize, maximize, close };
    WindowButton(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    QSize sizeHint() const override { return {46, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind m_kind;
    bool m_hovered = false;
};

// Minimise, maximise or restore, and close, acting through the window-chrome plug-in.
class WindowButtons : public QWidget
{
    Q_OBJECT

public:
    WindowButtons(WindowControls* window, QWidget* parent = nullptr);
};

// The application's own title bar above every page: logo, title and the window buttons on the
// brand colour; dragging the bar moves the window.
class CustomWindowBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTitleBarHeight = 32;
    // The smallest window the pages lay out in: half of a small practice screen, where the pages
    // use their small layouts (a menu for the sidebars, full-screen dialogs). The window cannot be
    // made smaller, so nothing is left unpainted over the bar.
    static constexpr QSize kMinimumWindowSize{480, 600};
    static constexpr QRgb kBackground = 0xFFA35A8C;
    static constexpr QRgb kButtonHover = 0xFFBD68A2;
    static constexpr QRgb kIconHover = 0xFF5E3451;

    // `child` fills the window below the bar.
    CustomWindowBar(QWidget* child, const QString& title, WindowControls* window, QWidget* parent = nullptr);
    QWidget* titleBar() const { return m_titleBar; }
    QWidget* child() const { return m_child; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WindowControls* m_window;
    QWidget* m_titleBar;
    QWidget* m_child;
};

} // namespace movra
