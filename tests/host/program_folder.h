#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A program folder as the build lays it out: <folder>/data/{app.so, icudtl.dat, app_assets/}.
struct ProgramFolder
{
    QTemporaryDir dir;

    QString Path() const { return dir.path(); }
    QString Data(const QString& name = {}) const { return dir.path() + QStringLiteral("/data/") + name; }

    // Each part can be left out to show what happens without it.
    bool Populate(const QString& appLibrary, bool withIcuData = true, bool withAssets = true)
    {
        if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("data"))) {
            return false;
        }
        if (withAssets && !QDir(Data()).mkpath(QStringLiteral("app_assets"))) {
            return false;
        }
        if (withIcuData) {
            QFile icu(Data(QStringLiteral("icudtl.dat")));
            if (!icu.open(QIODevice::WriteOnly)) {
                return false;
            }
        }
        return appLibrary.isEmpty() || QFile::copy(appLibrary, Data(QStringLiteral("app.so")));
    }
};
