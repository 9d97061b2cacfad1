#pragma once

// The platform around a root element that a test does not exercise: no token refresh, no
// browser, no registry, a window that only counts how often it was shown.

#include "core/authentication/platform/system_browser.h"
#include "core/authentication/session/authentication_cubit.h"
#include "pelvora/platform/platform_services.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace movra::testing {

class NoRefresh final : public TokenRefresher
{
public:
    QCoro::Task<auth::TokenResult> refresh(QUrl, QString, QStringList) override { co_return auth::TokenResult{}; }
};

class NoBrowser final : public auth::SystemBrowser
{
public:
    bool open(const QUrl&) override { return false; }
};

class NoRegistry final : public RegistryReader
{
public:
    bool keyOpens(RegistryRoot, const QString&) const override { return false; }
};

class IgnoredWindow final : public WindowControls
{
public:
    void show() override { ++shown; }
    void focus() override {}
    void maximize() override {}
    void setFullScreen(bool) override {}
    void minimize() override {}
    void maximizeOrRestore() override {}
    void close() override {}
    void startDragging() override {}
    int shown = 0;
};

} // namespace movra::testing
