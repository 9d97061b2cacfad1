#pragma once

#include "core/design/theme/movra_theme_data.h"

#include <QWidget>

#include <optional>

namespace movra {

// Asset paths of the edition's brand (relative to the core package's assets).
QString loginLogoAssetPath(AppName edition, Brightness brightness);
QString appLogoAssetPath(AppName edition);
QString backgroundAssetPath(AppName edition);
// The one vector-animation file of the loading animation, and the animation it plays:
// the given name, else the edition followed by the brightness ("quarroDark").
QString progressAnimationAssetPath();
QString progressAnimationName(const std::optional<QString>& name, AppName edition, Brightness brightness);

// A vector picture from an asset, scaled into the given size (natural size when absent).
class SvgAssetWidget : public QWidget
{
    Q_OBJECT
public:
    SvgAssetWidget(const QString& assetPath, std::optional<int> width, std::optional<int> height,
                   QWidget* parent = nullptr);
    QString assetPath() const { return m_assetPath; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_assetPath;
    QSize m_size;
};

// The sign-in logo of the context's edition and brightness.
class LoginLogo : public SvgAssetWidget
{
    Q_OBJECT
public:
    static QString assetPathFor(const QWidget* context);
    LoginLogo(QWidget* context, std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
              QWidget* parent = nullptr);
};

// The application logo of the context's edition.
class AppLogo : public SvgAssetWidget
{
    Q_OBJECT
public:
    static QString assetPathFor(const QWidget* context);
    AppLogo(QWidget* context, std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt,
            QWidget* parent = nullptr);
};

// The edition's background image, painted to cover the widget.
class BackgroundAssetImage : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundAssetImage(AppName edition, QWidget* parent = nullptr);
    QString assetPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppName m_edition;
};

} // namespace movra
