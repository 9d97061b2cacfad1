#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace movra {

// The application's own files, addressed by their asset path ("assets/scripts/x.ps1").
class AssetBundle
{
public:
    virtual ~AssetBundle() = default;
    // Every asset path, in manifest order (sorted by path).
    virtual QStringList manifest() const = 0;
    // The asset's text (UTF-8); none when it cannot be read.
    virtual std::optional<QString> loadString(const QString& path) const = 0;
};

// Assets compiled into the program as Qt resources under ":/assets/".
class ResourceAssetBundle final : public AssetBundle
{
public:
    QStringList manifest() const override;
    std::optional<QString> loadString(const QString& path) const override;
};

// Assets in a folder of the file system (tests and tools); paths are relative to `root`.
class DirectoryAssetBundle final : public AssetBundle
{
public:
    explicit DirectoryAssetBundle(QString root);
    QStringList manifest() const override;
    std::optional<QString> loadString(const QString& path) const override;

private:
    QString m_root;
};

} // namespace movra
