/*
 * Declares the state and the state holder for reading one test-guide entry by its id, with the
 * read and the failure reset as coroutines.
 */
#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class TestGuideRepository;

struct LabOrderInfoState : KivoCubitBaseState
{
    TestGuideId id;
    std::optional<TestGuide> testGuideEntry;

    // Also compares the base state, so two states with the same entry still differ when their base
    // parts do.
    bool operator==(const LabOrderInfoState&) const = default;
};

// Reads one test-guide entry for the lab-order information dialog; init again retries.
class LabOrderInfoCubit : public KivoCubitBase<LabOrderInfoState>
{
public:
    LabOrderInfoCubit(std::shared_ptr<TestGuideRepository> repository, TestGuideId id, QObject* parent = nullptr);

    QCoro::Task<> init();
    QCoro::Task<> resetFailure() override;

private:
    std::shared_ptr<TestGuideRepository> m_repository;
    quint64 m_generation = 0;
};

} // namespace movra
