#pragma once

#include "core/repositories/tenant/domain/tenant_entities.h"
#include "core/repositories/user/domain/movra_user.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace movra {

// One legal document of the settings: its title (also the button's label), when it was
// accepted (an empty text when never) and its page on the maker's web site.
struct LegalDocument
{
    QString title;
    QString acceptedText;
    // Absent when the configured address is not a plain https address: nothing is opened then.
    std::optional<QUrl> url;

    bool operator==(const LegalDocument&) const = default;
};

// An address from the texts as a link to open outside the application: https with a host only.
std::optional<QUrl> safeDocumentUrl(const QString& address);

// "Accepted on <local date and time>" in the current language; empty without a time.
QString acceptedOnText(const std::optional<DateTime>& acceptedAtUtc);

// The signed-in user's software terms and privacy policy.
QList<LegalDocument> userLegalDocuments(const MovraUserHuman& user);
// The practice's general terms and conditions.
QList<LegalDocument> tenantLegalDocuments(const TenantTenant& tenant);

} // namespace movra
