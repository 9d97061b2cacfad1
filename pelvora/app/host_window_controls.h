#pragma once

#include "core/common/logging/log.h"
#include "pelvora/platform/platform_services.h"

#include <QJsonValue>

#include <QPointer>
#include <QWidget>

namespace movra {

class AppHost;

// The host window through the window-manager and window-chrome plug-ins. Without a host (a test
// that embeds the application in its own widget) it acts on the top-level window of `fallback`.
class HostWindowControls final : public WindowControls
{
public:
    HostWindowControls(const AppHost* host, QWidget* fallback);
    void show() override;
    void focus() override;
    void maximize() override;
    void setFullScreen(bool fullScreen) override;
    void minimize() override;
    void maximizeOrRestore() override;
    void close() override;
    void startDragging() override;

private:
    bool invoke(const char* channel, const char* method, const QJsonValue& arguments = {}) const;
    QWidget* window() const;

    const AppHost* m_host;
    QPointer<QWidget> m_fallback;
};

// A crash-reporting client for builds without a reachable service: records nothing.
class NoCrashReportingClient final : public CrashReportingClient
{
public:
    void captureException(const ErrorPtr&, const std::optional<QString>&, const QMap<QString, QString>&,
                          CrashReportingLevel) override
    {
    }
    void captureMessage(const QString&, CrashReportingLevel) override {}
    void addNavigationBreadcrumb(const QString&, const QString&) override {}
};

} // namespace movra
