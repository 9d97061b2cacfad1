#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QPair>
#include <QString>

namespace movra::auth {

// What the sign-in shows of a practice and of one of its locations.
struct Tenant
{
    TenantId id;
    QString name;
    bool operator==(const Tenant&) const = default;
};

struct Branch
{
    BranchId id;
    QString name;
    bool operator==(const Branch&) const = default;
};

// The user's practices, each with its locations, in the backend's order.
using TenantBranches = QList<QPair<Tenant, QList<Branch>>>;

} // namespace movra::auth
