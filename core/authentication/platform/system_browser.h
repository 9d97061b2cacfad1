#pragma once

#include <QUrl>

namespace movra::auth {

// Opens an address outside the application. The sign-in goes through the
// user's own browser so that the application never sees the password.
class SystemBrowser
{
public:
    virtual ~SystemBrowser() = default;
    // Returns false when no browser could be started.
    virtual bool open(const QUrl& url) = 0;
    // Brings the application window to the front once the browser is done.
    virtual void raiseApplication() {}
};

// The platform's default browser (QDesktopServices).
class DesktopSystemBrowser final : public SystemBrowser
{
public:
    bool open(const QUrl& url) override;
    void raiseApplication() override;
};

} // namespace movra::auth
