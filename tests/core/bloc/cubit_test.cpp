#include "core/bloc/state_holder.h"
#include "tests/core/common/recording_log.h"
#include "tests/core/bloc/manual_event.h"

#include <QList>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

#include <memory>

namespace movra {
namespace {

using testing::ManualEvent;

struct NameState
{
    QString name;
    bool isLoading = false;
    friend bool operator==(const NameState&, const NameState&) = default;
};

class NameCubit : public Cubit<NameState>
{
public:
    explicit NameCubit(QObject* parent = nullptr) : Cubit(NameState{}, parent) {}

    void set(const QString& name) { emitState(NameState{name, state().isLoading}); }

    // Shaped like a load from a repository.
    QCoro::Task<> load(ManualEvent& reply)
    {
        emitState(NameState{state().name, true});
        const QString name = co_await guard([&] { return testing::valueAfter(reply, QStringLiteral("loaded")); });
        emitState(NameState{name, false});
    }

    QCoro::Task<> loadFromBackend(ManualEvent reply, std::shared_ptr<int> cancels)
    {
        co_await guard([&] { return testing::backendCall(std::move(reply), std::move(cancels)); });
        emitState(NameState{QStringLiteral("loaded"), false});
    }
};

using Changes = QList<std::pair<QString, QString>>;

TEST(Cubit, emitsOnlyChangedStatesAndTellsPreviousAndCurrent)
{
    NameCubit cubit;
    Changes changes;
    cubit.subscribe(nullptr, [&changes](const NameState& previous, const NameState& current) {
        changes.append({previous.name, current.name});
    });
    cubit.set(QStringLiteral("a"));
    cubit.set(QStringLiteral("a"));
    cubit.set(QStringLiteral("b"));
    EXPECT_EQ(changes, (Changes{{QString(), QStringLiteral("a")}, {QStringLiteral("a"), QStringLiteral("b")}}));
}

TEST(Cubit, anEmitFromAListenerIsToldAfterTheCurrentChangeReachedEveryone)
{
    NameCubit cubit;
    Changes first;
    Changes second;
    cubit.subscribe(nullptr, [&](const NameState& previous, const NameState& current) {
        first.append({previous.name, current.name});
        if (current.name == QStringLiteral("a")) {
            cubit.set(QStringLiteral("b"));
        }
    });
    cubit.subscribe(nullptr, [&](const NameState& previous, const NameState& current) {
        second.append({previous.name, current.name});
    });
    cubit.set(QStringLiteral("a"));
    const Changes expected{{QString(), QStringLiteral("a")}, {QStringLiteral("a"), QStringLiteral("b")}};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    EXPECT_EQ(cubit.state().name, QStringLiteral("b"));
}

TEST(Cubit, emitAfterCloseIsIgnoredWithoutError)
{
    NameCubit cubit;
    int closedSignals = 0;
    QObject::connect(&cubit, &StateHolderBase::closed, [&closedSignals] { ++closedSignals; });
    cubit.set(QStringLiteral("a"));
    cubit.close();
    cubit.close();
    cubit.set(QStringLiteral("b"));
    EXPECT_EQ(cubit.state().name, QStringLiteral("a"));
    EXPECT_EQ(closedSignals, 1);
}

TEST(Cubit, subscriptionsEndWithTheirContextOrOnRequest)
{
    NameCubit cubit;
    int withContext = 0;
    int unsubscribed = 0;
    auto context = std::make_unique<QObject>();
    cubit.subscribe(context.get(), [&](const NameState&, const NameState&) { ++withContext; });
    const SubscriptionId id = cubit.subscribe(nullptr, [&](const NameState&, const NameState&) { ++unsubscribed; });
    cubit.set(QStringLiteral("a"));
    context.reset();
    cubit.unsubscribe(id);
    cubit.set(QStringLiteral("b"));
    EXPECT_EQ(withContext, 1);
    EXPECT_EQ(unsubscribed, 1);
}

TEST(Cubit, aListenerThatDestroysTheHolderStopsTheDispatch)
{
    auto* cubit = new NameCubit;
    int later = 0;
    cubit->subscribe(nullptr, [&cubit](const NameState&, const NameState&) {
        delete cubit;
        cubit = nullptr;
    });
    cubit->subscribe(nullptr, [&later](const NameState&, const NameState&) { ++later; });
    cubit->set(QStringLiteral("a"));
    EXPECT_EQ(cubit, nullptr);
    EXPECT_EQ(later, 0);
}

TEST(Cubit, aListenerThatThrowsIsLoggedAndTheOthersStillHearIt)
{
    testing::ScopedRecordingLog log;
    NameCubit cubit;
    int heard = 0;
    cubit.subscribe(nullptr, [](const NameState&, const NameState&) { throw std::runtime_error("listener"); });
    cubit.subscribe(nullptr, [&heard](const NameState&, const NameState&) { ++heard; });
    cubit.set(QStringLiteral("a"));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(log.records().size(), 1);
}

TEST(Cubit, aGuardedLoadCompletesNormallyWhileOpen)
{
    NameCubit cubit;
    ManualEvent reply;
    auto task = cubit.load(reply);
    EXPECT_TRUE(cubit.state().isLoading);
    reply.set();
    EXPECT_EQ(cubit.state(), (NameState{QStringLiteral("loaded"), false}));
}

TEST(Cubit, destroyedWhileALoadIsSuspended)
{
    ManualEvent reply; // outlives the cubit, like a backend call
    std::optional<QCoro::Task<>> load;
    {
        auto* parent = new QObject;
        auto* cubit = new NameCubit(parent);
        load.emplace(cubit->load(reply)); // kept here only to see how it ends
        delete parent;
    }
    EXPECT_EQ(reply.waiting(), 1);
    EXPECT_FALSE(load->isReady());
    reply.set(); // the load resumes, finds its holder gone and unwinds
    EXPECT_TRUE(load->isReady()) << "the load must end, not stay suspended";
    EXPECT_EQ(reply.waiting(), 0);
}

// The holder owns the backend calls its guarded work awaits; a call begun before the holder
// existed is not its own.
TEST(Cubit, closingOrDestroyingTheHolderCancelsTheCallsItAwaits)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        ManualEvent olderReply;
        const auto olderCancels = std::make_shared<int>(0);
        auto older = testing::backendCall(olderReply, olderCancels);
        auto cubit = std::make_unique<NameCubit>();
        ManualEvent reply;
        const auto cancels = std::make_shared<int>(0);
        auto load = cubit->loadFromBackend(reply, cancels);
        EXPECT_EQ(*cancels, 0);
        if (destroy) {
            cubit.reset();
        } else {
            cubit->close();
        }
        EXPECT_EQ(*cancels, 1);
        EXPECT_EQ(*olderCancels, 0);
        reply.set(); // the cancelled call's answer: the load unwinds
        olderReply.set();
        EXPECT_TRUE(load.isReady());
        EXPECT_TRUE(older.isReady());
        if (cubit) {
            EXPECT_EQ(cubit->state(), NameState{});
        }
    }
}

TEST(Cubit, emitFromAnotherThreadIsAppliedOnTheHolderThread)
{
    NameCubit cubit;
    Qt::HANDLE notifiedOn = nullptr;
    cubit.subscribe(nullptr,
                    [&notifiedOn](const NameState&, const NameState&) { notifiedOn = QThread::currentThreadId(); });
    std::unique_ptr<QThread> worker(QThread::create([&cubit] { cubit.set(QStringLiteral("from worker")); }));
    worker->start();
    worker->wait();
    EXPECT_EQ(cubit.state().name, QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit.state().name, QStringLiteral("from worker"));
    EXPECT_EQ(notifiedOn, QThread::currentThreadId());
}

} // namespace
} // namespace movra
