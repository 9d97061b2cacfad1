#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

class TestGuideRepository;

struct TestGuideListItemState : KivoCubitBaseState
{
    TestGuideId id;
    std::optional<TestGuide> testGuideEntry;

    bool operator==(const TestGuideListItemState&) const = default;
};

// Reads one entry of the test guide for its row; init again retries, superseding a read
// still under way.
class TestGuideListItemCubit : public KivoCubitBase<TestGuideListItemState>
{
public:
    TestGuideListItemCubit(TestGuideId id, std::shared_ptr<const TestGuideRepository> repository,
                           QObject* parent = nullptr);

    QCoro::Task<> init();
    QCoro::Task<> resetFailure() override;

private:
    std::shared_ptr<const TestGuideRepository> m_repository;
    quint64 m_generation = 0;
};

} // namespace movra
