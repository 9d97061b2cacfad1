#pragma once

#include "core/components/features/tenant_settings/legal_documents.h"

#include <QUrl>
#include <QWidget>

#include <functional>

namespace movra {

// The documents as small information alerts, one below the other, each with a button that
// opens its page. Keeps nothing; the page builds it anew with newly loaded data.
class LegalDocumentsView : public QWidget
{
    Q_OBJECT
public:
    LegalDocumentsView(const QList<LegalDocument>& documents, std::function<void(const QUrl&)> openUrl,
                       QWidget* parent = nullptr);
};

inline QWidget* createUserLegalView(const MovraUserHuman& user, std::function<void(const QUrl&)> openUrl,
                                    QWidget* parent)
{
    return new LegalDocumentsView(userLegalDocuments(user), std::move(openUrl), parent);
}

inline QWidget* createTenantLegalView(const TenantTenant& tenant, std::function<void(const QUrl&)> openUrl,
                                      QWidget* parent)
{
    return new LegalDocumentsView(tenantLegalDocuments(tenant), std::move(openUrl), parent);
}

} // namespace movra
