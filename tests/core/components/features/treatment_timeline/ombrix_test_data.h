#pragma once

// The repositories the Ombrix panel reads, on the shared fakes: the treatment reads as an empty
// one and its critical lab history as an empty history until a test scripts otherwise.

#include "testing/fakes/fake_lab_data_repository.h"
#include "testing/fakes/fake_medical_care_repository.h"
#include "tests/core/components/features/treatment_timeline/fake_timeline_source.h"

#include <memory>

namespace movra::timeline_testing {

using testing::FakeLabDataRepository;
using testing::FakeMedicalCareRepository;

inline std::shared_ptr<FakeMedicalCareRepository> careWithATreatment()
{
    auto care = std::make_shared<FakeMedicalCareRepository>();
    care->onReadMedicalTreatment.returns({});
    return care;
}

inline std::shared_ptr<FakeLabDataRepository> labDataWithAnEmptyHistory()
{
    auto labData = std::make_shared<FakeLabDataRepository>();
    labData->onReadCriticalLabOrderResultHistoryForTreatment.returns({});
    return labData;
}

} // namespace movra::timeline_testing
