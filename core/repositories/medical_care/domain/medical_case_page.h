#pragma once

#include "tulm_api/identifiers/identifiers.h"

#include <QList>

namespace movra {

// One page of a paged list of medical cases.
struct MedicalCasePage
{
    QList<MedicalCaseId> ids;
    int page = 0;
    int pageSize = 0;

    bool operator==(const MedicalCasePage&) const = default;
};

} // namespace movra
