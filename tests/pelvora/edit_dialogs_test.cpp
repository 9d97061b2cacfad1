// The dialogs that edit what is stored, each opened in the running application on a seeded entity
// with its fields filled: every stored value is in its field, and a save after one change changes
// that field alone in the backend's store (read back through the seeded backend's control input).
#include "tests/pelvora/app_under_test.h"

#include "core/bloc/provider_scope.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/customer_edit/edit_customer_dialog.h"
#include "core/components/features/customer_edit/edit_customer_form_cubit.h"
#include "core/components/features/edit_tenant/edit_tenant_dialog.h"
#include "core/components/features/edit_user/edit_user_dialog.h"
#include "core/components/features/medical_case_dialog/examination_section_item.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_dialog.h"
#include "core/components/forms/personal_data/customer_name_form.h"
#include "core/components/forms/address/address_form.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/choice/movra_radio_button.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/repositories/reference_data/domain/salutation.h"
#include "pelvora/router/quarro_router.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/user_tenant.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>

#include <QRegularExpression>

#include <memory>
#include <optional>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;
namespace protobuf = google::protobuf;

class EditDialogs : public AppUnderTest {
protected:
    // The backend takes commands: the test reads rows of its store.
    static void SetUpTestSuite()
    {
        AppUnderTest::SetUpTestSuite();
        delete backend;
        backend = new Peer(QStringLiteral(MOVRA_SEEDED_BACKEND),
                           {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--control")},
                           QStringLiteral("listening on 127.0.0.1:(\\d+)"));
    }

    QWidget& window() { return host.window; }
    QWidget* root() { return window().findChild<QWidget*>(QStringLiteral("pelvora")); }
    movra::QuarroRouter* router() { return root() ? movra::findProvided<movra::QuarroRouter>(root()) : nullptr; }

    void signIn()
    {
        signInToFirstPractice();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(router(), nullptr);
    }

    // The seeded backend's answer to a control command.
    static QString ask(const QString& command)
    {
        static int serial = 0;
        const QString tag = QStringLiteral("e%1").arg(++serial);
        backend->send((tag + QLatin1Char(' ') + command).toUtf8());
        const QRegularExpression answer(QStringLiteral("(?:^|\\n)%1 ([^\\n]*)\\n").arg(tag));
        QString said;
        const bool answered = QTest::qWaitFor(
            [&] {
                const auto found = answer.match(backend->output());
                if (found.hasMatch()) {
                    said = found.captured(1);
                }
                return found.hasMatch();
            },
            20000);
        EXPECT_TRUE(answered) << "no answer to " << command.toStdString();
        return said;
    }

    // A row of the backend's store as the message it holds.
    template<class Message>
    static std::optional<Message> row(const char* table, const char* id)
    {
        const QString said = ask(QStringLiteral("row %1 %2").arg(QString::fromLatin1(table), QString::fromLatin1(id)));
        if (!said.startsWith(QStringLiteral("row "))) {
            ADD_FAILURE() << table << " " << id << ": " << said.toStdString();
            return std::nullopt;
        }
        const QByteArray bytes = QByteArray::fromHex(said.mid(4).toLatin1());
        Message message;
        if (!message.ParseFromArray(bytes.constData(), int(bytes.size()))) {
            ADD_FAILURE() << table << " " << id << ": not a row of that kind";
            return std::nullopt;
        }
        return message;
    }

    // The names of the top-level fields in which two messages differ.
    static QStringList changedFields(const protobuf::Message& before, const protobuf::Message& after)
    {
        QStringList changed;
        const protobuf::Descriptor* descriptor = before.GetDescriptor();
        for (int i = 0; i < descriptor->field_count(); ++i) {
            const protobuf::FieldDescriptor* field = descriptor->field(i);
            // Each message reduced to this one field.
            std::unique_ptr<protobuf::Message> a(before.New());
            std::unique_ptr<protobuf::Message> b(after.New());
            a->CopyFrom(before);
            b->CopyFrom(after);
            for (int j = 0; j < descriptor->field_count(); ++j) {
                if (j != i) {
                    a->GetReflection()->ClearField(a.get(), descriptor->field(j));
                    b->GetReflection()->ClearField(b.get(), descriptor->field(j));
                }
            }
            if (!protobuf::util::MessageDifferencer::Equals(*a, *b)) {
                changed << QString::fromStdString(field->name());
            }
        }
        return changed;
    }

    // Opens a dialog route and waits for its content to have loaded.
    template<class View>
    View* open(const QString& route, const QList<QPair<QString, QString>>& query,
               const std::function<bool(View*)>& loaded, const char* what)
    {
        (void)router()->push(route, query);
        View* view = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                view = nullptr;
                for (View* candidate : window().findChildren<View*>()) {
                    if (candidate->isVisible()) {
                        view = candidate;
                    }
                }
                return view != nullptr && loaded(view);
            },
            20000);
        EXPECT_TRUE(shown) << "waited in vain for " << what;
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return shown ? view : nullptr;
    }

    static QString textOf(const movra::MovraTextFormField* field)
    {
        return field && field->textField() && field->textField()->lineEdit() ? field->textField()->lineEdit()->text()
                                                                            : QStringLiteral("<no field>");
    }

    // Types a new text into a field as the user does: everything selected, then the keys.
    static void retype(movra::MovraTextFormField* field, const QString& text)
    {
        QLineEdit* edit = field->textField()->lineEdit();
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QCoreApplication::processEvents();
    }
};

// Jonas Weber: salutation, title, names, address, an e-mail and a phone number.
TEST_F(EditDialogs, CustomerShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, seed::kOwnerJonasWeber);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->has_title() && before->mail_addresses_size() == 1 && before->phone_numbers_size() == 1);

    auto* view = open<movra::EditCustomerView>(
        QStringLiteral("editCustomer"), {{QStringLiteral("patientOwnerId"), QString::fromLatin1(seed::kOwnerJonasWeber)}},
        [](movra::EditCustomerView* v) {
            movra::ContactDataForm* contact = v->contactDataForm();
            return v->anchorDialog() && v->personalDataForm() && v->addressForm() && contact
                && !contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress();
        },
        "the customer dialog with its contact rows");
    ASSERT_NE(view, nullptr);

    movra::PersonalDataForm* person = view->personalDataForm();
    EXPECT_EQ(person->salutationField()->field()->value().toInt(), int(movra::salutation::fromApiValue(before->salutation())));
    EXPECT_EQ(textOf(person->titleField()), QString::fromStdString(before->title().value()));
    EXPECT_EQ(textOf(person->firstNameField()), QString::fromStdString(before->first_name()));
    EXPECT_EQ(textOf(person->lastNameField()), QString::fromStdString(before->last_name()));
    movra::AddressForm* address = view->addressForm();
    EXPECT_EQ(textOf(address->streetField()), QString::fromStdString(before->street()));
    EXPECT_EQ(textOf(address->postalCodeField()), QString::fromStdString(before->zip_code()));
    EXPECT_EQ(textOf(address->cityField()), QString::fromStdString(before->city()));
    auto* cubit = movra::findProvided<movra::EditCustomerFormCubit>(view);
    ASSERT_NE(cubit, nullptr);
    EXPECT_EQ(cubit->state().country.reference.id().value(), QString::fromStdString(before->country_id()));
    const QList<movra::PhoneInput*> phones = view->contactDataForm()->phoneList()->rows();
    ASSERT_EQ(phones.size(), 1);
    EXPECT_EQ(textOf(phones.front()->numberField()), QString::fromStdString(before->phone_numbers(0).phone_number()));
    EXPECT_EQ(phones.front()->phoneNumber().countryCallingCode, QString::fromStdString(before->phone_numbers(0).prefix()));
    EXPECT_EQ(phones.front()->phoneNumber().type.id().value(), QString::fromStdString(before->phone_numbers(0).type_id()));
    const QList<movra::EMailInput*> mails = view->contactDataForm()->eMailList()->rows();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(textOf(mails.front()->addressField()), QString::fromStdString(before->mail_addresses(0).mail_address()));
    EXPECT_EQ(mails.front()->eMail().typeReference.id().value(),
              QString::fromStdString(before->mail_addresses(0).type_id()));

    retype(address->cityField(), QStringLiteral("Bonn"));
    view->anchorDialog()->basicDialog()->activatePrimary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view || !view->isVisible(); }, 20000)) << "the dialog closes";

    std::optional<PatientOwner_PatientOwnerServiceDto> after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = row<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, seed::kOwnerJonasWeber);
            return after && after->city() == "Bonn";
        },
        20000));
    // The backend gives every contact entry it is sent a new identifier: the entries themselves
    // must stay what they were.
    PatientOwner_PatientOwnerServiceDto was = *before;
    PatientOwner_PatientOwnerServiceDto is = *after;
    for (auto* entries : {&was, &is}) {
        for (auto& mail : *entries->mutable_mail_addresses()) {
            mail.clear_id();
        }
        for (auto& phone : *entries->mutable_phone_numbers()) {
            phone.clear_id();
        }
    }
    EXPECT_EQ(changedFields(was, is).join(QStringLiteral(", ")).toStdString(), std::string("city"));
}

// The practice: its names, its address, an e-mail and a phone number.
TEST_F(EditDialogs, PracticeShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<Tenant_TenantServiceDto>(seed::kTenantTable, seed::kPracticeStadtpark);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->mail_addresses_size() == 1 && before->phone_numbers_size() == 1);

    auto* view = open<movra::EditTenantView>(
        QStringLiteral("editTenant"), {{QStringLiteral("tenantIdQueryParam"), QString::fromLatin1(seed::kPracticeStadtpark)}},
        [](movra::EditTenantView* v) {
            movra::ContactDataForm* contact = v->contactDataForm();
            return v->anchorDialog() && v->nameForm() && v->addressForm() && contact
                && !contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress();
        },
        "the practice dialog with its contact rows");
    ASSERT_NE(view, nullptr);

    EXPECT_EQ(textOf(view->nameForm()->line(0)), QString::fromStdString(before->name()));
    EXPECT_EQ(textOf(view->nameForm()->line(1)), QString::fromStdString(before->name_addition1()));
    EXPECT_EQ(textOf(view->nameForm()->line(2)), QString::fromStdString(before->name_addition2()));
    movra::AddressForm* address = view->addressForm();
    EXPECT_EQ(textOf(address->streetField()), QString::fromStdString(before->address().street()));
    EXPECT_EQ(textOf(address->postalCodeField()), QString::fromStdString(before->address().zip_code()));
    EXPECT_EQ(textOf(address->cityField()), QString::fromStdString(before->address().city()));
    const QList<movra::PhoneInput*> phones = view->contactDataForm()->phoneList()->rows();
    ASSERT_EQ(phones.size(), 1);
    EXPECT_EQ(textOf(phones.front()->numberField()), QString::fromStdString(before->phone_numbers(0).phone_number()));
    EXPECT_EQ(phones.front()->phoneNumber().countryCallingCode, QString::fromStdString(before->phone_numbers(0).prefix()));
    EXPECT_EQ(phones.front()->phoneNumber().type.id().value(), QString::fromStdString(before->phone_numbers(0).type_id()));
    const QList<movra::EMailInput*> mails = view->contactDataForm()->eMailList()->rows();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(textOf(mails.front()->addressField()), QString::fromStdString(before->mail_addresses(0).mail_address()));
    EXPECT_EQ(mails.front()->eMail().typeReference.id().value(),
              QString::fromStdString(before->mail_addresses(0).type_id()));

    retype(view->nameForm()->line(1), QStringLiteral("Kleintiere und Exoten"));
    view->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view || !view->isVisible(); }, 20000)) << "the dialog closes";

    std::optional<Tenant_TenantServiceDto> after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = row<Tenant_TenantServiceDto>(seed::kTenantTable, seed::kPracticeStadtpark);
            return after && after->name_addition1() == "Kleintiere und Exoten";
        },
        20000));
    Tenant_TenantServiceDto was = *before;
    Tenant_TenantServiceDto is = *after;
    for (auto* entries : {&was, &is}) {
        for (auto& mail : *entries->mutable_mail_addresses()) {
            mail.clear_id();
        }
        for (auto& phone : *entries->mutable_phone_numbers()) {
            phone.clear_id();
        }
    }
    EXPECT_EQ(changedFields(was, is).join(QStringLiteral(", ")).toStdString(), std::string("name_addition1"));
}

// A team member, Dr. Ben Krüger: salutation, title, names, e-mail and role.
TEST_F(EditDialogs, TeamMemberShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<User_UserServiceDto>(seed::kUserTable, seed::kUserVeterinarian);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->human_user_data().has_title());

    auto* view = open<movra::EditUserView>(
        QStringLiteral("editUser"), {{QStringLiteral("userIdQueryParam"), QString::fromLatin1(seed::kUserVeterinarian)}},
        [](movra::EditUserView* v) { return v->anchorDialog() && v->form(); }, "the team member dialog");
    ASSERT_NE(view, nullptr);
    movra::PersonalDataForm* person = view->form();
    const HumanUser_UserServiceDto& human = before->human_user_data();
    EXPECT_EQ(person->salutationField()->field()->value().toInt(), int(movra::salutation::fromApiValue(human.salutation_id())));
    EXPECT_EQ(textOf(person->titleField()), QString::fromStdString(human.title().value()));
    EXPECT_EQ(textOf(person->firstNameField()), QString::fromStdString(human.first_name()));
    EXPECT_EQ(textOf(person->lastNameField()), QString::fromStdString(human.last_name()));
    EXPECT_EQ(textOf(person->eMailField()), QString::fromStdString(before->email()));
    ASSERT_NE(person->roleField(), nullptr);
    EXPECT_TRUE(person->roleField()->field()->value().isValid()) << "the stored role is chosen";

    // A team member's name is the member's own; the practice changes the role.
    movra::MovraRadioButtonFormField* role = person->roleField();
    const int was = role->activeIndex();
    ASSERT_GE(was, 0);
    ASSERT_GE(role->buttons().size(), 2);
    const int other = was == 0 ? 1 : 0;
    QTest::mouseClick(role->buttons().at(other), Qt::LeftButton);
    QCoreApplication::processEvents();
    view->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view || !view->isVisible(); }, 20000)) << "the dialog closes";

    std::optional<User_UserServiceDto> after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = row<User_UserServiceDto>(seed::kUserTable, seed::kUserVeterinarian);
            return after && !protobuf::util::MessageDifferencer::Equals(after->tenant_user_data(), before->tenant_user_data());
        },
        20000));
    EXPECT_EQ(changedFields(*before, *after).join(QStringLiteral(", ")).toStdString(), std::string("tenant_user_data"));
    EXPECT_EQ(changedFields(before->tenant_user_data(), after->tenant_user_data()).join(QStringLiteral(", ")).toStdString(),
              std::string("tenant_user_type"));
}

// The signed-in user's own data (the practice's administrator): the name is the user's to change.
TEST_F(EditDialogs, OwnUserShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<User_UserServiceDto>(seed::kUserTable, seed::kUserAdministrator);
    ASSERT_TRUE(before);

    auto* view = open<movra::EditUserView>(
        QStringLiteral("editUser"), {}, [](movra::EditUserView* v) { return v->anchorDialog() && v->form(); },
        "the user's own dialog");
    ASSERT_NE(view, nullptr);
    movra::PersonalDataForm* person = view->form();
    const HumanUser_UserServiceDto& human = before->human_user_data();
    EXPECT_EQ(person->salutationField()->field()->value().toInt(), int(movra::salutation::fromApiValue(human.salutation_id())));
    EXPECT_EQ(textOf(person->titleField()), QString::fromStdString(human.title().value()));
    EXPECT_EQ(textOf(person->firstNameField()), QString::fromStdString(human.first_name()));
    EXPECT_EQ(textOf(person->lastNameField()), QString::fromStdString(human.last_name()));
    if (person->eMailField() != nullptr) {
        EXPECT_EQ(textOf(person->eMailField()), QString::fromStdString(before->email()));
    }

    retype(person->lastNameField(), QStringLiteral("Brandt-Hoffmann"));
    view->save();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view || !view->isVisible(); }, 20000)) << "the dialog closes";

    std::optional<User_UserServiceDto> after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = row<User_UserServiceDto>(seed::kUserTable, seed::kUserAdministrator);
            return after && after->human_user_data().last_name() == "Brandt-Hoffmann";
        },
        20000));
    EXPECT_EQ(changedFields(*before, *after).join(QStringLiteral(", ")).toStdString(), std::string("human_user_data"));
    EXPECT_EQ(changedFields(before->human_user_data(), after->human_user_data()).join(QStringLiteral(", ")).toStdString(),
              std::string("last_name"));
}

// Bello's check-up: the patient and customer, the reason and the responsible veterinarian.
TEST_F(EditDialogs, CaseShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, seed::kCaseBelloCheckUp);
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->reason().empty());

    auto* view = open<movra::MedicalCaseEditView>(
        QStringLiteral("createEditMedicalCase"),
        {{QStringLiteral("medicalCaseId"), QString::fromLatin1(seed::kCaseBelloCheckUp)},
         {QStringLiteral("readOnlyMode"), QStringLiteral("false")}},
        [](movra::MedicalCaseEditView* v) {
            return v->anchorDialog() && v->examinationSection() && v->examinationSection()->reasonField()
                && v->examinationSection()->cubit()->state().isInitialized;
        },
        "the case dialog");
    ASSERT_NE(view, nullptr);
    const movra::ExaminationSectionState& examination = view->examinationSection()->cubit()->state();
    EXPECT_EQ(textOf(view->examinationSection()->reasonField()), QString::fromStdString(before->reason()));
    ASSERT_TRUE(examination.patientAndOwner && examination.patientAndOwner->patient);
    EXPECT_EQ(examination.patientAndOwner->patient->id().value(), QString::fromStdString(before->patient_id()));
    ASSERT_TRUE(examination.patientAndOwner->patientOwner);
    EXPECT_EQ(examination.patientAndOwner->patientOwner->id().value(), QString::fromStdString(before->patient_owner_id()));
    ASSERT_TRUE(examination.veterinarian);
    EXPECT_EQ(examination.veterinarian->userId().value(), QString::fromStdString(before->vet_id()));

    retype(view->examinationSection()->reasonField(), QStringLiteral("Kontrolle nach Impfung"));
    view->anchorDialog()->basicDialog()->activatePrimary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view || !view->isVisible(); }, 20000)) << "the dialog closes";

    std::optional<MedicalCase_MedicalCareServiceDto> after;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            after = row<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, seed::kCaseBelloCheckUp);
            return after && after->reason() == "Kontrolle nach Impfung";
        },
        20000));
    EXPECT_EQ(changedFields(*before, *after).join(QStringLiteral(", ")).toStdString(), std::string("reason"));
}

} // namespace
