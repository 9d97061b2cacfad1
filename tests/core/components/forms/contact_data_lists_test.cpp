/*
 * Runs the phone and e-mail list cubits without widgets and checks two things: the state they
 * publish and the lists they hand to their callback. Fake repositories answer the type reads,
 * QCoro::waitFor runs initialize() to its end, and the fixture records what comes back. A fake
 * builds its answer when it is read, so a test sets types, failure or delay before it calls
 * initialize(). Rows are told apart by localId, since two empty rows can otherwise be equal. The
 * last test covers the cubit that holds the countries.
 */
#include "core/components/forms/contact_data/contact_data_cubit.h"
#include "core/components/forms/contact_data/email_input_list_cubit.h"
#include "core/components/forms/contact_data/phone_input_list_cubit.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_reference_data_repositories.h"
#include "tulm_api/failures/unknown_failure.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>

namespace movra {
namespace {

// The preselection tests expect an enum value such as businessLandline to end at one of these ids,
// so the strings must agree with the ids the cubits look for. With a changed id the cubit would
// take its fallback type instead.
const QString kMobilePrivate = QStringLiteral("d10398cc-7462-4b3e-bc98-6898acb9be3f");
const QString kLandlinePrivate = QStringLiteral("0a30179e-8019-4d52-b996-6b23f2d90aec");
const QString kLandlineBusiness = QStringLiteral("85cb196d-cb57-404e-a5a1-3f031072a220");
const QString kFaxBusiness = QStringLiteral("0d8b326c-f275-40d4-b87e-a33897d6ef61");
const QString kMailPrivate = QStringLiteral("23a79bd9-cd1b-4074-aeff-a189beddbb8d");
const QString kMailBusiness = QStringLiteral("4be1683f-fa52-4f7c-99c5-f11bfde7d49c");

// Answers readAll with a fixed list or a failure, after an optional delay.
template<class Repository, class Entity>
class FakeTypes final : public testing::FakeReferenceList<Entity, Repository>
{
public:
    FakeTypes()
    {
        // The handler reads the fields at the time of the call, so a test can still change them
        // after the cubit has been built. It holds the address of this object, which therefore has
        // to stay where it was made; the fixture creates it through make_shared.
        this->onReadAll.repliesWith([this] {
            Result<QList<Entity>> answer = fails
                                               ? Result<QList<Entity>>::failure(std::make_shared<const UnknownFailure>(
                                                     UnknownFailure::kCode, QStringLiteral("types unavailable")))
                                               : Result<QList<Entity>>::success(types);
            // The delay gives a test time to act between the start of a read and its answer.
            return testing::Reply<QList<Entity>>{std::move(answer), std::chrono::milliseconds(delayMs)};
        });
    }

    QList<Entity> types;
    // Takes precedence over types: while it is true, a filled list is not returned.
    bool fails = false;
    int delayMs = 0;
};
using FakePhoneTypes = FakeTypes<PhoneNumberTypeRepository, PhoneNumberTypeReference>;
using FakeMailTypes = FakeTypes<EMailTypeRepository, EMailTypeReference>;

CountryEntity country(const QString& callingCode)
{
    // Just the calling code is set, so two entities made with the same code are built alike.
    CountryEntity entity;
    entity.countryCallingCode = callingCode;
    return entity;
}

QStringList typeIds(const auto& references)
{
    QStringList ids;
    for (const auto& reference : references) {
        ids << reference.id().value();
    }
    return ids;
}

// Cubits get callbacks that capture the fixture. The tests hold them in local variables, so they
// are gone before the fixture and its recorded lists.
class ContactListsTest : public ::testing::Test
{
protected:
    // Texts are loaded in one fixed language so that results do not vary with the machine's
    // locale.
    void SetUp() override { L10n::load(u"en"); }

    std::shared_ptr<FakePhoneTypes> phoneTypes = [] {
        auto fake = std::make_shared<FakePhoneTypes>();
        // A test that needs a missing type takes it out of this list before initialize(), which is
        // how the fallback for kLandlineBusiness is reached.
        fake->types = {PhoneNumberTypeReference(kMobilePrivate), PhoneNumberTypeReference(kLandlineBusiness),
                       PhoneNumberTypeReference(kFaxBusiness), PhoneNumberTypeReference(kLandlinePrivate)};
        return fake;
    }();
    std::shared_ptr<FakeMailTypes> mailTypes = [] {
        auto fake = std::make_shared<FakeMailTypes>();
        fake->types = {EMailTypeReference(kMailPrivate), EMailTypeReference(kMailBusiness)};
        return fake;
    }();
    // One entry is added per callback call, so size() counts the calls and back() is the list
    // handed up last.
    std::vector<QList<PhoneNumber>> phonesHandedUp;
    std::vector<QList<EMail>> mailsHandedUp;

    std::unique_ptr<PhoneInputListCubit> phoneList(QList<PhoneNumber> rows, PreselectPhoneNumberType preselect)
    {
        // "+49" is given twice on purpose: the codes in the state are expected to be "+49", "+43",
        // without the repeat and in order of first appearance. Inside the lambda, rows is the list
        // handed up and hides the outer parameter, which has been moved from.
        return std::make_unique<PhoneInputListCubit>(
            QList<CountryEntity>{country("+49"), country("+43"), country("+49")}, country("+49"), phoneTypes,
            std::move(rows), preselect, [this](const QList<PhoneNumber>& rows) { phonesHandedUp.push_back(rows); });
    }
    std::unique_ptr<EMailInputListCubit> mailList(QList<EMail> rows, PreselectEmailType preselect)
    {
        return std::make_unique<EMailInputListCubit>(
            mailTypes, std::move(rows), preselect, [this](const QList<EMail>& rows) { mailsHandedUp.push_back(rows); });
    }
};

TEST_F(ContactListsTest, PhoneListStartsWithSortedTypesDistinctCodesAndOnePreselectedRow)
{
    // Before initialize() the list is still loading, but the calling codes are there already,
    // because they come from the constructor's countries and not from a read.
    auto list = phoneList({}, PreselectPhoneNumberType::businessLandline);
    EXPECT_TRUE(list->state().isLoading);
    EXPECT_EQ(list->state().countryCallingCodes, QStringList({"+49", "+43"}));
    QCoro::waitFor(list->initialize());

    const PhoneInputListState& state = list->state();
    EXPECT_FALSE(state.isLoading);
    // Comparing neighbours is enough to prove the whole order. A result of 0 is accepted, so equal
    // labels may stand side by side.
    for (qsizetype i = 1; i < state.phoneNumberTypes.size(); ++i) {
        EXPECT_LE(state.phoneNumberTypes[i - 1].compareLexicalTo(state.phoneNumberTypes[i]), 0);
    }
    ASSERT_EQ(state.phoneNumbers.size(), 1);
    const PhoneNumber& row = state.phoneNumbers.front();
    EXPECT_EQ(row.type.id().value(), kLandlineBusiness);
    EXPECT_EQ(row.countryCallingCode, QStringLiteral("+49"));
    // A new row has no id, but it needs a localId from the start, because updates and deletes find
    // the row by it.
    EXPECT_TRUE(row.id.isEmpty());
    EXPECT_TRUE(row.number.isEmpty());
    EXPECT_FALSE(row.localId.isEmpty());
    // The empty row is only a place to type into: neither it nor the arrival of the types is
    // handed up, so a dialog never takes it for the owner's (empty) list.
    EXPECT_TRUE(phonesHandedUp.empty());
    // The fourth argument is the number, and the empty ones keep their old values. The copy is
    // finished before the call starts, so row, which refers into the state, is not needed once the
    // state changes.
    list->updatePhoneNumber(row.copyWith({}, {}, {}, QStringLiteral("0664")));
    ASSERT_EQ(phonesHandedUp.size(), 1u);
    EXPECT_EQ(phonesHandedUp.front(), list->state().phoneNumbers);
}

TEST_F(ContactListsTest, ThePlaceholderRowOfAnEmptyListIsNotHandedUp)
{
    auto phones = phoneList({}, PreselectPhoneNumberType::privateMobile);
    auto mails = mailList({}, PreselectEmailType::privateType);
    QCoro::waitFor(phones->initialize());
    QCoro::waitFor(mails->initialize());
    EXPECT_EQ(phones->state().phoneNumbers.size(), 1);
    EXPECT_EQ(mails->state().eMails.size(), 1);
    EXPECT_TRUE(phonesHandedUp.empty());
    EXPECT_TRUE(mailsHandedUp.empty());
}

TEST_F(ContactListsTest, NewRowTypeFallsBackToTheLastPhoneTypeAndTheFirstMailType)
{
    // Three types remain and none matches the preselection, so the row takes the last entry of the
    // list in the state, not the last one as read.
    phoneTypes->types.removeIf([](const auto& t) { return t.id().value() == kLandlineBusiness; });
    auto phones = phoneList({}, PreselectPhoneNumberType::businessLandline);
    QCoro::waitFor(phones->initialize());
    ASSERT_EQ(phones->state().phoneNumbers.size(), 1);
    EXPECT_EQ(phones->state().phoneNumbers.front().type, phones->state().phoneNumberTypes.back());

    // The private type is missing, so the mail list has to settle for the type it does have.
    mailTypes->types = {EMailTypeReference(kMailBusiness)};
    auto mails = mailList({}, PreselectEmailType::privateType);
    QCoro::waitFor(mails->initialize());
    ASSERT_EQ(mails->state().eMails.size(), 1);
    EXPECT_EQ(mails->state().eMails.front().typeReference.id().value(), kMailBusiness);

    // Business is now read first and private second. Taking the first type as read would give
    // business, so this shows that the preselected id is searched for before the fallback applies.
    mailTypes->types = {EMailTypeReference(kMailBusiness), EMailTypeReference(kMailPrivate)};
    auto withPrivate = mailList({}, PreselectEmailType::privateType);
    QCoro::waitFor(withPrivate->initialize());
    EXPECT_EQ(withPrivate->state().eMails.front().typeReference.id().value(), kMailPrivate);
}

TEST_F(ContactListsTest, FailedTypeReadLeavesNoTypesButStillOneRow)
{
    // Both failures are set before the cubits are built and read. A failed read must still end the
    // loading state, or the form would wait for types that do not come.
    phoneTypes->fails = true;
    mailTypes->fails = true;
    auto phones = phoneList({}, PreselectPhoneNumberType::privateMobile);
    auto mails = mailList({}, PreselectEmailType::privateType);
    QCoro::waitFor(phones->initialize());
    QCoro::waitFor(mails->initialize());
    EXPECT_FALSE(phones->state().isLoading);
    EXPECT_TRUE(phones->state().phoneNumberTypes.isEmpty());
    ASSERT_EQ(phones->state().phoneNumbers.size(), 1);
    // With no types there is nothing to preselect, so the row carries a type reference with an
    // empty id.
    EXPECT_TRUE(phones->state().phoneNumbers.front().type.id().isEmptyUuid());
    EXPECT_TRUE(mails->state().eMailTypes.isEmpty());
    EXPECT_EQ(mails->state().eMails.size(), 1);
}

TEST_F(ContactListsTest, ExistingRowsAreKeptAndEveryChangeHandsUpTheWholeList)
{
    // The values are id, type, calling code, number and localId, in this order.
    PhoneNumber stored{QStringLiteral("p1"), PhoneNumberTypeReference(kMobilePrivate), QStringLiteral("+43"),
                       QStringLiteral("123"), QStringLiteral("local-1")};
    auto list = phoneList({stored}, PreselectPhoneNumberType::privateMobile);
    QCoro::waitFor(list->initialize());
    // A list that already has a row gets no placeholder, and loading the types does not change or
    // report it.
    EXPECT_EQ(list->state().phoneNumbers, QList<PhoneNumber>({stored}));
    EXPECT_TRUE(phonesHandedUp.empty());

    list->addPhoneNumber();
    list->addPhoneNumber();
    ASSERT_EQ(list->state().phoneNumbers.size(), 3);
    // These are copies, not references, because the calls below change the list they are taken
    // from.
    const PhoneNumber second = list->state().phoneNumbers[1];
    const PhoneNumber third = list->state().phoneNumbers[2];
    EXPECT_NE(second.localId, third.localId);

    // The second and third rows were both added empty. That the edit lands at index 2 shows that
    // the row is found by its localId.
    list->updatePhoneNumber(third.copyWith({}, {}, {}, QStringLiteral("0664")));
    EXPECT_EQ(list->state().phoneNumbers[2].number, QStringLiteral("0664"));
    list->deletePhoneNumber(second);
    ASSERT_EQ(list->state().phoneNumbers.size(), 2);
    EXPECT_EQ(list->state().phoneNumbers[0], stored);
    EXPECT_EQ(list->state().phoneNumbers[1].localId, third.localId);

    // Two adds, one edit and one delete make four calls, with lists of 2, 3, 3 and 2 rows. Index 1
    // is the call after the second add: the stored row and two empty ones.
    ASSERT_EQ(phonesHandedUp.size(), 4u);
    EXPECT_EQ(phonesHandedUp[1].size(), 3) << "empty rows are handed up too";
    EXPECT_EQ(phonesHandedUp.back(), list->state().phoneNumbers);
}

TEST_F(ContactListsTest, DeletingOneOfTwoEmptyMailRowsRemovesTheOneAsked)
{
    auto list = mailList({}, PreselectEmailType::privateType);
    QCoro::waitFor(list->initialize());
    // The placeholder counts as a row, so one add makes two.
    list->addEMail();
    ASSERT_EQ(list->state().eMails.size(), 2);
    const EMail first = list->state().eMails[0];
    const EMail second = list->state().eMails[1];
    // Equality leaves out the localId. A delete that searched with == would hit the first row,
    // which is what the next step rules out.
    ASSERT_TRUE(first == second) << "equal by type and address";

    list->deleteEMail(second);
    ASSERT_EQ(list->state().eMails.size(), 1);
    EXPECT_EQ(list->state().eMails.front().localId, first.localId);

    list->updateEMail(first.copyWith({}, {}, {}, QStringLiteral("anna@example.org")));
    EXPECT_EQ(mailsHandedUp.back().front().address, QStringLiteral("anna@example.org"));
    EXPECT_EQ(mailsHandedUp.size(), 3u) << "the add, the delete and the edit";
}


TEST_F(ContactListsTest, TypesArrivingAfterCloseAreDropped)
{
    // The answer comes 20 ms after the read. initialize() starts at once and waits for it, so
    // close() runs while the read is still open.
    phoneTypes->delayMs = 20;
    auto list = phoneList({}, PreselectPhoneNumberType::privateMobile);
    auto pending = list->initialize();
    list->close();
    // Waiting keeps the list alive until the late answer has arrived, so the checks below see what
    // was done with it.
    QCoro::waitFor(std::move(pending));
    // A closed cubit publishes no further state: it stays as it was before the answer, still
    // loading and without the placeholder row.
    EXPECT_TRUE(list->state().isLoading);
    EXPECT_TRUE(list->state().phoneNumbers.isEmpty());
    EXPECT_TRUE(phonesHandedUp.empty());
}

TEST(ContactDataCubit, FollowsTheDialogsCountries)
{
    ContactDataCubit cubit({country("+49")}, country("+49"), {}, {});
    // The default moves to "+43" while the list holds just "+49". Replacing the list afterwards
    // must leave the default as it is.
    cubit.changeDefaultCountry(country("+43"));
    cubit.changeCountries({country("+43"), country("+41")});
    EXPECT_EQ(cubit.state().defaultCountry, country("+43"));
    EXPECT_EQ(cubit.state().countries.size(), 2);
}

} // namespace
} // namespace movra
