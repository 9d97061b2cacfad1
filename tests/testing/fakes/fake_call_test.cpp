/*
 * Checks how scripted repository fakes answer: with a failure when nothing is scripted, with a
 * fixed value, with queued one-off answers or from the arguments, and at once, after a delay or on
 * release. The call tests script a fake, begin the call through a helper that parks its answer in
 * a shared holder, and then look at that holder. An empty holder means the call is still held or
 * delayed, so those tests let the event loop run before they read the answer. Recorded arguments
 * and counters are compared alongside.
 */
#include "testing/fakes/fake_box_repository.h"
#include "testing/fakes/fake_call.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_external_lab_send_lab_result_email_repository.h"
#include "testing/fakes/fake_lab_data_repository.h"
#include "testing/fakes/fake_lab_device_repository.h"
#include "testing/fakes/fake_medical_care_repository.h"
#include "testing/fakes/fake_movra_user_repository.h"
#include "testing/fakes/fake_notification_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "testing/fakes/fake_tenant_repository.h"
#include "testing/fakes/fake_test_guide_repository.h"
#include "testing/fakes/recording_error_box.h"
#include "testing/fakes/test_change_stream.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <optional>

namespace movra::testing {
namespace {

using namespace std::chrono_literals;

// Starts the call and keeps its answer once it arrives.
template<class T>
struct Outcome
{
    // Empty while the call is pending, so has_value() tells a waiting call from a finished one,
    // whether it succeeded or failed.
    std::optional<Result<T>> result;
};

// Both parameters are taken by value so that they live in the coroutine frame. A held call resumes
// long after start() has returned, when a reference to its locals would dangle.
template<class T>
QCoro::Task<> collect(QCoro::Task<Result<T>> task, std::shared_ptr<Outcome<T>> outcome)
{
    Result<T> result = co_await std::move(task);
    outcome->result = result;
}

// A QCoro task runs eagerly up to its first suspension, so a call that answers without waiting has
// filled the outcome before this returns. That is why some tests read the result directly and
// others wait for it.
template<class T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<Result<T>> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    // The returned task is dropped on purpose: QCoro lets the coroutine run on, and the outcome it
    // shares stays alive until it finishes.
    collect(std::move(task), outcome);
    return outcome;
}

TEST(FakeCallTest, UnscriptedCallsFailAndAreRecorded)
{
    FakeMedicalCareRepository care;
    const auto outcome = start(care.readMedicalCase(MedicalCaseId(QStringLiteral("c-1"))));
    // Fatal, because the next lines dereference the optional. It also shows that an unscripted
    // call answers at once instead of hanging.
    ASSERT_TRUE(outcome->result.has_value());
    EXPECT_TRUE(outcome->result->isFailure());
    EXPECT_TRUE(outcome->result->failure()->message().contains(QStringLiteral("readMedicalCase")));
    ASSERT_EQ(care.onReadMedicalCase.count(), 1);
    EXPECT_EQ(std::get<0>(care.onReadMedicalCase.call(0)).value(), QStringLiteral("c-1"));
    EXPECT_EQ(care.onReadMedicalCase.answered(), 1);
}

// The order of scripting does not matter here: returns(7) comes first, yet "a" takes the queued 1,
// "b" the queued failure, and only "c", with the queue used up, gets 7.
TEST(FakeCallTest, OneOffAnswersGoFirstInOrderThenTheScriptedAnswer)
{
    FakeCall<int, QString> call(QStringLiteral("call"));
    call.returns(7).once(Result<int>::success(1)).once(Result<int>::failure(notScripted(QStringLiteral("x"))));
    const auto first = start(call(QStringLiteral("a")));
    const auto second = start(call(QStringLiteral("b")));
    const auto third = start(call(QStringLiteral("c")));
    EXPECT_EQ(first->result->data(), 1);
    EXPECT_TRUE(second->result->isFailure());
    EXPECT_EQ(third->result->data(), 7);
    EXPECT_EQ(call.arguments<0>(), (std::vector<QString>{"a", "b", "c"}));
}

TEST(FakeCallTest, AnswersFromTheArgumentsWhenTheCallIsMade)
{
    FakeCall<QString, QString, int> call(QStringLiteral("call"));
    QString suffix = QStringLiteral("!");
    call.answersWith(
        [&](const QString& text, int times) { return Result<QString>::success(text.repeated(times) + suffix); });
    // Holding separates making the call from delivering its answer. "ab" twice plus "!" gives
    // "abab!" when the call is made; an answer worked out at release would see the changed suffix
    // and give "abab?".
    call.holds();
    const auto outcome = start(call(QStringLiteral("ab"), 2));
    suffix = QStringLiteral("?");
    EXPECT_FALSE(outcome->result.has_value());
    call.releaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->result.has_value(); }, 20000));
    EXPECT_EQ(outcome->result->data(), QStringLiteral("abab!"));
}

TEST(FakeCallTest, HeldCallsAnswerInTheOrderTheTestReleasesThem)
{
    FakeCall<void> call(QStringLiteral("call"));
    call.succeeds().holds();
    const auto first = start(call());
    const auto second = start(call());
    EXPECT_EQ(call.held(), 2);
    EXPECT_EQ(call.waiting(), 2);
    // The index counts calls from zero, so this answers the second call while the first stays
    // pending.
    call.release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->result.has_value(); }, 20000));
    EXPECT_FALSE(first->result.has_value());
    EXPECT_TRUE(second->result->isSuccess());
    EXPECT_EQ(call.waiting(), 1);
    call.release(1); // a second release of one call changes nothing
    call.releaseAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->result.has_value(); }, 20000));
    // Call 1 was released twice and then covered by releaseAll() as well, yet it counts once: one
    // answer for each of the two calls.
    EXPECT_EQ(call.answered(), 2);
}

TEST(FakeCallTest, DelayedAnswersArriveOnTheEventLoop)
{
    FakeBoxRepository boxes;
    boxes.onIsSerialNumberValid.returns(true).after(20ms);
    const auto outcome = start(boxes.isSerialNumberValid(BoxSerialNumber(QStringLiteral("QB-1"))));
    // Nothing has run the event loop since the call started, so the 20 ms delay cannot have ended
    // yet. The 20000 ms below is a limit, not a pause: the wait ends as soon as the answer is
    // there.
    EXPECT_FALSE(outcome->result.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->result.has_value(); }, 20000));
    EXPECT_TRUE(outcome->result->data());
}

TEST(FakeCallTest, ConstInterfacesAndReferenceListsAreScriptable)
{
    FakeCountryRepository countries;
    countries.onReadAll.answersWith([](bool onlyBrolo) {
        return Result<QList<CountryEntity>>::success(onlyBrolo ? QList<CountryEntity>{} : QList<CountryEntity>{{}});
    });
    // Calling through the const interface shows that the fake can still record arguments and
    // answer from const methods.
    const CountryRepository& repository = countries;
    EXPECT_EQ(start(repository.readAll(false))->result->data().size(), 1);
    EXPECT_EQ(start(repository.readAll(true))->result->data().size(), 0);
    EXPECT_EQ(countries.onReadAll.arguments<0>(), (std::vector<bool>{false, true}));

    FakeReferenceList<BoxTimezone, BoxTimezoneRepository> timezones;
    timezones.onReadAll.returns({BoxTimezone{}});
    EXPECT_EQ(start(timezones.readAll())->result->data().size(), 1);
}

// Both publishes carry the same serial number and change type. The two events must still compare
// unequal, or an observer that compares states would miss the second change.
TEST(FakeCallTest, TheChangeStreamHandsOnEachEventAsANewState)
{
    TestChangeStream stream;
    stream.publish(BoxSerialNumber(QStringLiteral("QB-1")), ChangeType::updated);
    const auto first = stream.state().changeEvent;
    stream.publish(BoxSerialNumber(QStringLiteral("QB-1")), ChangeType::updated);
    EXPECT_TRUE(stream.state().isStarted);
    EXPECT_FALSE(first == stream.state().changeEvent);
}

} // namespace
} // namespace movra::testing
