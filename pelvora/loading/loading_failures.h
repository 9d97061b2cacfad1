#pragma once

#include "tulm_api/failures/failure.h"

namespace movra {

// A reference list came back empty: the forms cannot work without it.
class ReferenceDataLoadingEmpty final : public Failure
{
public:
    ReferenceDataLoadingEmpty()
        : Failure(3101, QStringLiteral("Error loading reference data: empty"), nullptr, std::nullopt,
                  QStringLiteral("error_loading_reference_data_empty"),
                  QStringLiteral("error_loading_reference_data_title"))
    {
    }
};

// A reference list could not be read; carries the cause.
class ReferenceDataLoadingUnknownFailure final : public Failure
{
public:
    explicit ReferenceDataLoadingUnknownFailure(ErrorPtr cause)
        : Failure(3100, QStringLiteral("Error loading reference data: ") + errorText(cause), cause, std::nullopt,
                  QStringLiteral("error_loading_reference_data_unkown"),
                  QStringLiteral("error_loading_reference_data_title"))
    {
    }
};

} // namespace movra
