#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "tulm_api/result/result.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace movra {

struct LoadingState : KivoCubitBaseState
{
    int referenceDataLoadedCount = 0;
    int referenceDataTotalCount = 0;

    bool operator==(const LoadingState&) const = default;
};

// One reference list read whole at start-up; answers how many entries it has. The lists
// themselves stay in their repositories' caches.
class ReferenceListReader
{
public:
    virtual ~ReferenceListReader() = default;
    virtual QCoro::Task<Result<qsizetype>> readAllCount() = 0;
};

// Reads a repository's list through its `readAll`.
template<class Repository>
class RepositoryListReader final : public ReferenceListReader
{
public:
    explicit RepositoryListReader(std::shared_ptr<Repository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<qsizetype>> readAllCount() override
    {
        auto repository = m_repository;
        auto result = co_await repository->readAll();
        if (!result.isSuccess()) {
            co_return Result<qsizetype>::failure(result.failure());
        }
        co_return Result<qsizetype>::success(result.data().size());
    }

private:
    std::shared_ptr<Repository> m_repository;
};

// Whether an update offer is to be shown now (the update checker's display rule).
class UpdateDisplayRule
{
public:
    virtual ~UpdateDisplayRule() = default;
    virtual bool shouldDisplayUpdate() const = 0;
};

// The start-up loading: the reference lists one after the other, then the pending update.
// While its state is loading the router keeps every navigation on the loading page.
class LoadingCubit final : public KivoCubitBase<LoadingState>
{
public:
    LoadingCubit(std::vector<std::shared_ptr<ReferenceListReader>> lists, std::shared_ptr<UpdateDisplayRule> update,
                 std::function<void()> startTranslationUpdate = {}, QObject* parent = nullptr);

    static LoadingState initialState(int totalCount);

    // One loading attempt; never fails outward. A newer attempt supersedes a running one.
    QCoro::Task<> startUp();
    // The update dialog was postponed or ignored: loading is over.
    bool onUpdateDialogFinished();

private:
    void fail(FailurePtr failure);

    std::vector<std::shared_ptr<ReferenceListReader>> m_lists;
    std::shared_ptr<UpdateDisplayRule> m_update;
    std::function<void()> m_startTranslationUpdate;
    quint64 m_attempt = 0;
};

} // namespace movra
