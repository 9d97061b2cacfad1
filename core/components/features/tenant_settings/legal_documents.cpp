/*
 * Turns the localized names and addresses of legal texts, together with the times they were
 * accepted, into entries ready for display. The two list builders take titles and addresses from
 * the current language and the times from the user or the tenant, and pass them through the two
 * helpers above them. Nothing is stored, so a change of language shows only in a newly built list.
 */
#include "core/components/features/tenant_settings/legal_documents.h"

#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

namespace movra {

std::optional<QUrl> safeDocumentUrl(const QString& address)
{
    // Strict parsing refuses a malformed address instead of repairing it. Trimming comes first so
    // that stray blanks around the text do not count as an error.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

QString acceptedOnText(const std::optional<DateTime>& acceptedAtUtc)
{
    if (!acceptedAtUtc) {
        return QString();
    }
    return L10n::current().legal_document_accepted_on(
        DateTimeExtension::formattedDateTime(acceptedAtUtc->toQDateTime()));
}

QList<LegalDocument> userLegalDocuments(const MovraUserHuman& user)
{
    const L10nInternal& texts = L10n::current();
    const LegalData& legal = user.legalData();
    return {LegalDocument{texts.settings_legal_page_terms_of_use(),
                          acceptedOnText(legal.termsOfUseAgreementTimestampUtc),
                          safeDocumentUrl(texts.settings_legal_page_terms_of_use_url())},
            LegalDocument{texts.settings_legal_page_privacy_policy(),
                          acceptedOnText(legal.privacyPolicyAgreementTimestampUtc),
                          safeDocumentUrl(texts.settings_legal_page_privacy_policy_url())}};
}

QList<LegalDocument> tenantLegalDocuments(const TenantTenant& tenant)
{
    const L10nInternal& texts = L10n::current();
    return {LegalDocument{texts.settings_tenant_legal_general_terms(),
                          acceptedOnText(tenant.generalTermsAcceptedTimestampUtc),
                          safeDocumentUrl(texts.settings_tenant_legal_general_terms_url())}};
}

} // namespace movra
