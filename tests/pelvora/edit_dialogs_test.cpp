// The dialogs that edit what is stored, each opened in the running application on a seeded entity
// with its fields filled: every stored value is in its field, and a save after one change changes
// that field alone in the backend's store (read back through the seeded backend's control input).
#include "tests/pelvora/seeded_app.h"
#include "tests/support/combo_box_rows.h"

#include "core/bloc/provider_scope.h"
#include "core/components/combo_box/movra_combo_box_rows.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/customer_edit/edit_customer_dialog.h"
#include "core/components/features/customer_edit/edit_customer_form_cubit.h"
#include "core/components/features/edit_tenant/edit_tenant_dialog.h"
#include "core/components/combo_box_domain/responsible_user_combo_box.h"
#include "core/components/features/animal_edit/edit_animal_dialog.h"
#include "core/components/features/animal_edit/edit_animal_view.h"
#include "core/components/features/box_dialogs/box_sections.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/features/box_dialogs/edit_box_dialog.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_dialog.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_dialog.h"
#include "core/components/features/lab_orders/lab_profile_edit_dialog.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/dialogs/movra_simple_dialog.h"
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
#include "core/repositories/user/data/user_mappers.h"
#include "kivo_localization/l10n.h"
#include "pelvora/router/quarro_router.h"
#include "core/components/routes/route_arguments.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tulm_api/proto/box_lab_device.pb.h"
#include "tulm_api/proto/medical_care.pb.h"
#include "tulm_api/proto/patient.pb.h"
#include "tulm_api/proto/user_tenant.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>


#include <QAbstractButton>
#include <QPlainTextEdit>

#include <memory>
#include <optional>

namespace {

using namespace movra::app_test;
namespace seed = movra::fake::seed;
namespace protobuf = google::protobuf;

// Fixture for the edit-dialog tests. Most tests take the same path: sign in, read the stored row
// as `before`, open the dialog on it, compare its fields with the row, change one thing the way a
// user would, save, wait until the dialog has closed, and poll the store until the change is
// there. Then changed() compares the two rows and must give exactly one field name. The fixture
// adds no data members, so a test shares nothing with its helpers beyond what it passes to them
// and the store they read.
class EditDialogs : public SeededApp
{
protected:
    // The names of the top-level fields in which two messages differ.
    static QStringList changedFields(const protobuf::Message& before, const protobuf::Message& after)
    {
        // Both messages must be of the same type, because the descriptor of `before` is used to
        // clear fields in the copies of both. The comparison stays at the top level: a new
        // last_name inside human_user_data is reported as "human_user_data". Tests that need the
        // inner name call changed() a second time on the nested messages.
        QStringList changed;
        const protobuf::Descriptor* descriptor = before.GetDescriptor();
        for (int i = 0; i < descriptor->field_count(); ++i) {
            const protobuf::FieldDescriptor* field = descriptor->field(i);
            // Each message reduced to this one field.
            std::unique_ptr<protobuf::Message> a(before.New());
            // New() hands the caller an empty message of the same concrete type, which is why both
            // copies are held by unique_ptr. The arguments themselves stay untouched.
            std::unique_ptr<protobuf::Message> b(after.New());
            a->CopyFrom(before);
            b->CopyFrom(after);
            // Clearing all fields but field i leaves one-field messages, so a single Equals call
            // handles strings, numbers, nested messages and repeated fields alike. For a message
            // with three fields the outer loop makes three pairs of copies and clears two fields
            // in each copy.
            for (int j = 0; j < descriptor->field_count(); ++j) {
                if (j != i) {
                    a->GetReflection()->ClearField(a.get(), descriptor->field(j));
                    b->GetReflection()->ClearField(b.get(), descriptor->field(j));
                }
            }
            // Equals, unlike Equivalent, also tells a wrapper that is set but empty from one that
            // is absent. A save that turns an absent optional value into an empty one therefore
            // counts as a change of that field.
            if (!protobuf::util::MessageDifferencer::Equals(*a, *b)) {
                changed << QString::fromStdString(field->name());
            }
        }
        return changed;
    }

    // Joins the names into one string so that a failed EXPECT_EQ prints which fields changed.
    // Equal messages give an empty string, a save that touched two fields gives both names
    // separated by a comma, in the order in which the message type declares them.
    static std::string changed(const protobuf::Message& before, const protobuf::Message& after)
    {
        return changedFields(before, after).join(QStringLiteral(", ")).toStdString();
    }

    // The stored phone and e-mail (one each) stand in the contact rows with their types.
    template<class Message>
    static void expectContactRows(movra::ContactDataForm* contact, const Message& stored)
    {
        // A template because customers and practices are stored in different message types that
        // share the accessor names used here. The stored message must hold at least one phone
        // number and one mail address, which the callers assert beforehand. A failed ASSERT leaves
        // this helper but not the test, so the callers check HasFatalFailure() afterwards.
        const QList<movra::PhoneInput*> phones = contact->phoneList()->rows();
        ASSERT_EQ(phones.size(), 1);
        EXPECT_EQ(textOf(phones.front()->numberField()),
                  QString::fromStdString(stored.phone_numbers(0).phone_number()));
        // The number is compared as the text on screen; the calling code and the type are taken
        // from the value the row builds from its inputs, so this also covers what the row would
        // hand on.
        EXPECT_EQ(phones.front()->phoneNumber().countryCallingCode,
                  QString::fromStdString(stored.phone_numbers(0).prefix()));
        EXPECT_EQ(phones.front()->phoneNumber().type.id().value(),
                  QString::fromStdString(stored.phone_numbers(0).type_id()));
        const QList<movra::EMailInput*> mails = contact->eMailList()->rows();
        ASSERT_EQ(mails.size(), 1);
        EXPECT_EQ(textOf(mails.front()->addressField()),
                  QString::fromStdString(stored.mail_addresses(0).mail_address()));
        EXPECT_EQ(mails.front()->eMail().typeReference.id().value(),
                  QString::fromStdString(stored.mail_addresses(0).type_id()));
    }

    // The backend gives every contact entry it is sent a new identifier: the entries themselves
    // must stay what they were.
    template<class Message>
    static Message withoutContactIds(Message entries)
    {
        // The message is taken by value, so the caller's row keeps its identifiers. Both sides of
        // a comparison have to pass through here: with the identifiers left in, phone_numbers and
        // mail_addresses would show up as changed after a save that altered something else.
        // Number, prefix, address and type are still compared.
        for (auto& mail : *entries.mutable_mail_addresses()) {
            mail.clear_id();
        }
        for (auto& phone : *entries.mutable_phone_numbers()) {
            phone.clear_id();
        }
        return entries;
    }

    static QString textOf(const movra::MovraTextFormField* field)
    {
        // A missing widget gives a text that no stored value is expected to have, so the
        // comparison fails with a readable message instead of a crash. A field without a line edit
        // ends up here too, which is why the multi-line notes are read with textField()->text().
        return field && field->textField() && field->textField()->lineEdit() ? field->textField()->lineEdit()->text()
                                                                             : QStringLiteral("<no field>");
    }

    template<class T>
    static std::optional<T> chosen(const movra::MovraSimpleComboBox<T>* field)
    {
        // An absent field and a field without a selection both give nullopt. Callers comparing
        // identifiers add value_or(QString()), so an unset choice compares equal to an empty
        // stored identifier.
        if (!field) {
            return std::nullopt;
        }
        const auto& selected = field->comboBox()->cubit().state().selectedOption;
        return selected ? std::optional<T>(selected->value) : std::nullopt;
    }

    static movra::MovraTextFormField* fieldNamed(QWidget* within, const char* name)
    {
        // Looks through the whole widget tree below `within` by object name. A null parent gives
        // null, and so does a name that is not built yet, so the wait conditions can call this
        // while a dialog is still under construction.
        return within ? within->findChild<movra::MovraTextFormField*>(QString::fromLatin1(name)) : nullptr;
    }

    // Types a new text into a field as the user does: everything selected, then the keys.
    static void retype(movra::MovraTextFormField* field, const QString& text)
    {
        // Real key events are used because QLineEdit::setText does not emit textEdited, so a form
        // listening for user edits could miss the change. The field and its line edit must exist;
        // they are not checked here.
        QLineEdit* edit = field->textField()->lineEdit();
        edit->setFocus(Qt::MouseFocusReason);
        // Focus gained for the mouse reason does not select the text in a QLineEdit, so the
        // selection is made explicitly. Without it the Backspace would delete one character and
        // the new text would be mixed with the old.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // An empty text sends no keys, which leaves the field empty after the Backspace; empty()
        // relies on this.
        QTest::keyClicks(edit, text);
        // Lets queued events run, so that the form has the new text before the caller saves.
        QCoreApplication::processEvents();
    }

    // Empties a text field with the keys; a multi-line field is emptied as a whole.
    static void empty(movra::MovraTextFormField* field)
    {
        // The null check protects retype(), which dereferences the field. A failure returns from
        // this function alone; clearOneByOne() notices it through HasFatalFailure() before it
        // saves.
        ASSERT_NE(field, nullptr);
        // A multi-line field has a QPlainTextEdit in place of a line edit, so retype() cannot be
        // used for it. The notes of an animal take this branch.
        if (QPlainTextEdit* lines = field->textField()->plainTextEdit()) {
            lines->setFocus(Qt::MouseFocusReason);
            lines->selectAll();
            QTest::keyClick(lines, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            return;
        }
        retype(field, QString());
    }

    // Takes back a choice with the combo box's own clear button, as the user does with its ×.
    template<class T>
    static void unchoose(movra::MovraSimpleComboBox<T>* field)
    {
        // As in empty(), a failed ASSERT ends just this helper, and the caller has to look at
        // HasFatalFailure() before it goes on.
        ASSERT_NE(field, nullptr);
        // The button is recognised by its tooltip in the language currently shown, so the search
        // does not depend on the language the application runs in. Two texts are accepted, and
        // either one identifies the button.
        const QStringList clearing{movra::L10n::current().tooltip_clear_serach_field(),
                                   movra::L10n::current().tooltip_delete_combo_box_item()};
        QAbstractButton* button = nullptr;
        for (QAbstractButton* candidate : field->template findChildren<QAbstractButton*>()) {
            // Hidden buttons are passed over, because a click on one would not be what a user can
            // do. If several visible buttons match, the last one found is taken.
            if (candidate->isVisible() && clearing.contains(candidate->toolTip())) {
                button = candidate;
            }
        }
        ASSERT_NE(button, nullptr) << "the combo box offers no clear button";
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Checked before the save, so a click without effect is reported here and not later as a
        // wrong row in the store.
        ASSERT_FALSE(chosen(field).has_value()) << "the choice is taken back";
    }

    movra::EditCustomerView* openCustomer(const char* id)
    {
        // Returns the view once the lambda holds; the callers test for null. The contact lists
        // must have finished loading, since expectContactRows() counts their rows and the clearing
        // tests take the front() row without checking for an empty list.
        return open<movra::EditCustomerView>(
            QStringLiteral("editCustomer"), {{QStringLiteral("patientOwnerId"), QString::fromLatin1(id)}},
            [](movra::EditCustomerView* v) {
                movra::ContactDataForm* contact = v->contactDataForm();
                // The order of the operands matters: `contact` is tested before its lists are
                // asked for their progress, because the form can still be missing when the
                // condition is first evaluated.
                return v->anchorDialog() && v->personalDataForm() && v->addressForm() && contact &&
                       !contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress();
            },
            "the customer dialog with its contact rows");
    }

    movra::EditTenantView* openPractice(const char* id)
    {
        // Same waiting rule as for the customer, with the name form in place of the personal data.
        // The practice is named by a query parameter, so any seeded practice can be opened this
        // way.
        return open<movra::EditTenantView>(
            QStringLiteral("editTenant"), {{QStringLiteral("tenantIdQueryParam"), QString::fromLatin1(id)}},
            [](movra::EditTenantView* v) {
                movra::ContactDataForm* contact = v->contactDataForm();
                return v->anchorDialog() && v->nameForm() && v->addressForm() && contact &&
                       !contact->phoneList()->isShowingProgress() && !contact->eMailList()->isShowingProgress();
            },
            "the practice dialog with its contact rows");
    }

    movra::EditUserView* openUser(const QList<QPair<QString, QString>>& query)
    {
        // The query decides whose data is edited: with userIdQueryParam it is that team member,
        // with an empty list it is the signed-in user.
        return open<movra::EditUserView>(
            QStringLiteral("editUser"), query, [](movra::EditUserView* v) { return v->anchorDialog() && v->form(); },
            "the user dialog");
    }

    movra::EditAnimalView* openAnimal(const Animal_PatientServiceDto& animal)
    {
        // The route needs the owner's identifier as well as the animal's, so the stored message is
        // passed in and not just an id. Callers read the row first and hand it over.
        movra::routes::EditAnimalArguments arguments{
            movra::PatientOwnerId(QString::fromStdString(animal.patient_owner_id())), false,
            movra::TypedAnimalId(QString::fromStdString(animal.id()), false)};
        return open<movra::EditAnimalView>(
            QStringLiteral("editAnimal"), arguments.query(),
            [](movra::EditAnimalView* v) {
                // All five forms have to exist, because the tests call their field getters
                // straight away without testing the forms for null.
                return v->anchorDialog() && v->singleAnimalForm() && v->speciesForm() && v->identificationForm() &&
                       v->weightForm() && v->medicalHintsForm();
            },
            "the animal dialog");
    }

    // Bello's check-up, with its responsible person shown.
    movra::MedicalCaseEditView* openCase()
    {
        // readOnlyMode is sent as "false" because the tests type into the reason and choose
        // another person, which needs an editable dialog.
        return open<movra::MedicalCaseEditView>(
            QStringLiteral("createEditMedicalCase"),
            {{QStringLiteral("medicalCaseId"), QString::fromLatin1(seed::kCaseBelloCheckUp)},
             {QStringLiteral("readOnlyMode"), QStringLiteral("false")}},
            [](movra::MedicalCaseEditView* v) {
                // isInitialized is awaited because the tests read patient, owner and veterinarian
                // from the section's state. The responsible-person box is looked up here too, so
                // that later findChild calls can be dereferenced without a check. The pointers are
                // tested from the outside in, so nothing is dereferenced before it exists.
                return v->anchorDialog() && v->examinationSection() && v->examinationSection()->reasonField() &&
                       v->examinationSection()->cubit()->state().isInitialized &&
                       v->examinationSection()->findChild<movra::ResponsibleUserComboBox*>();
            },
            "the case dialog");
    }

    // The lab box of the Stadtpark.
    movra::EditBoxPage* openBox()
    {
        // The box is addressed by practice and serial number together; both come from the seed and
        // belong to the same practice.
        movra::routes::EditBoxArguments arguments{movra::TenantId(QString::fromLatin1(seed::kPracticeStadtpark)),
                                                  movra::BoxSerialNumber(QString::fromLatin1(seed::kBoxStadtparkLab))};
        return open<movra::EditBoxPage>(
            QStringLiteral("editBox"), arguments.query(),
            [](movra::EditBoxPage* p) {
                // The three sections are required because the box test dereferences the results of
                // the same findChild calls directly. A section missing from this condition could
                // be a null pointer there.
                return p->view() && p->view()->dialog() && p->view()->findChild<movra::BoxConfigurationSection*>() &&
                       p->view()->findChild<movra::BoxNetworkSettingsSection*>() &&
                       p->view()->findChild<movra::BoxLanguageSection*>();
            },
            "the box dialog");
    }

    // The haematology analyser, as stored.
    movra::AddLaboratoryDevicePage* openLabDevice(const LabDevice_LabDeviceServiceDto& device)
    {
        // Box serial number and device id are taken from the stored row, so the dialog opens on
        // the device that the test compares with.
        const auto query =
            movra::AddLaboratoryDeviceDialog::Arguments{
                movra::BoxSerialNumber(QString::fromStdString(device.box_serial_number())), QStringLiteral("4.2.1"),
                false, movra::LabDeviceId(QString::fromStdString(device.id()))}
                .query();
        return open<movra::AddLaboratoryDevicePage>(
            QString::fromLatin1(movra::AddLaboratoryDeviceDialog::kRouteName), query,
            [](movra::AddLaboratoryDevicePage* p) {
                // Waiting for edit mode makes sure that the stored device is being edited and not
                // a new one added. The connection fields are awaited as well, because the test
                // collects their text fields as soon as the dialog is returned.
                return p->view() && p->view()->dialog() && p->view()->isEditMode() &&
                       p->view()->findChild<QWidget*>(QStringLiteral("labDeviceConnectionFields"));
            },
            "the lab device dialog");
    }

    // Bello's in-house chemistry order.
    movra::LabProfileEditPage* openLabOrder()
    {
        // An order is found by its case and its treatment together. The same pair of seed ids must
        // be used when the row is read back, or the test would compare two different orders.
        return open<movra::LabProfileEditPage>(
            QString::fromLatin1(movra::LabProfileEditDialog::kRouteName),
            movra::LabProfileEditDialog::query(
                movra::MedicalCaseId(QString::fromLatin1(seed::kCaseBelloCheckUp)),
                movra::MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentBelloChemistry))),
            [](movra::LabProfileEditPage* p) {
                // The reason field and the responsible-person box are found by object name; the
                // tests use both without a null check, so they are part of the condition.
                return p->view() && p->view()->dialog() && p->view()->isEditMode() &&
                       fieldNamed(p->view(), "labProfileReason") &&
                       p->view()->findChild<movra::ResponsibleUserComboBox*>(QStringLiteral("labProfileResponsible"));
            },
            "the lab order dialog");
    }

    // Bello's reference-lab order.
    movra::ExternalLabProfileEditPage* openReferenceLabOrder()
    {
        // Opens on the same case as the chemistry order but on another treatment, so the two order
        // tests read different rows of the treatment table.
        return open<movra::ExternalLabProfileEditPage>(
            QString::fromLatin1(movra::ExternalLabProfileEditDialog::kRouteName),
            movra::ExternalLabProfileEditDialog::query(
                movra::MedicalCaseId(QString::fromLatin1(seed::kCaseBelloCheckUp)),
                movra::MedicalTreatmentId(QString::fromLatin1(seed::kTreatmentBelloReferenceLab))),
            [](movra::ExternalLabProfileEditPage* p) {
                // The selected laboratory client is awaited last because the test dereferences
                // that optional directly. Returning before it is set would make that access
                // undefined.
                return p->view() && p->view()->dialog() && p->view()->form() &&
                       fieldNamed(p->view(), "externalLabReason") &&
                       p->cubit()->state().selectedReferenceLabClient.has_value();
            },
            "the reference-lab order dialog");
    }

    // One optional field of a dialog: how the user empties it, and how the backend's row reads
    // once it holds the field empty.
    template<class View, class Message>
    struct Clearing
    {
        // Compared literally with the result of changed(), so it must be the field name as the
        // message type declares it. For a value inside a nested message it is the name of the
        // outer field, such as human_user_data for the title.
        const char* field; // the one top-level field of the row that changes
        // Runs on a freshly opened view and may fail through empty() or unchoose(), both of which
        // use ASSERT.
        std::function<void(View*)> clear;
        // Used twice for each case: it must be false for the row before the save, and it is the
        // condition awaited for the row afterwards.
        std::function<bool(const Message&)> isEmpty;
    };

    // Clears each field on its own in a freshly opened dialog, saves, and reads the row back:
    // that field is empty and nothing else changed.
    template<class View, class Message>
    void clearOneByOne(
        const char* table, const char* id, const std::function<View*()>& openDialog,
        const std::function<void(View*)>& save, const std::function<QWidget*(View*)>& closing,
        const QList<Clearing<View, Message>>& cases,
        const std::function<Message(Message)>& comparable = [](Message m) { return m; })
    {
        // The next dialog reads through the client's cache, which the change stream empties
        // once the backend announces the save: each case waits for that before it opens again.
        auto* changeStream = movra::findProvided<movra::ChangeStreamBloc>(root());
        // Looked up from the root because the subscription has to outlast the single dialogs,
        // which come and go within the loop.
        ASSERT_NE(changeStream, nullptr);
        // Lives until the function returns, as does the list that the callback below captures by
        // reference; both are needed for as long as cases are running.
        QObject listening;
        QStringList announced;
        changeStream->subscribe(&listening, [&](const movra::ChangeStreamState&, const movra::ChangeStreamState& now) {
            // States without an event are passed over. The identifier collected is that of the
            // changed entity, which the wait further down compares with the row's id.
            if (now.changeEvent) {
                announced << now.changeEvent->id().value();
            }
        });
        for (const Clearing<View, Message>& clearing : cases) {
            SCOPED_TRACE(clearing.field);
            // All cases work on the same row, so an announcement left from the case before would
            // satisfy the wait at once, and the next dialog could open on stale data. The list is
            // therefore emptied before the save of this case.
            announced.clear();
            // Read anew in each round, because the earlier cases have already emptied fields of
            // this row. After the title case, the row taken for the phone case has no title, so
            // the title is not counted as a second change.
            const auto before = row<Message>(table, id);
            ASSERT_TRUE(before);
            // Without a value to clear, the condition after the save would hold from the start and
            // the case would prove nothing.
            ASSERT_FALSE(clearing.isEmpty(*before)) << "the seed holds a value to clear";
            View* view = openDialog();
            ASSERT_NE(view, nullptr);
            clearing.clear(view);
            // Stops here if the clearing step failed, since an ASSERT inside the lambda's helpers
            // returns only from that helper.
            ASSERT_FALSE(HasFatalFailure());
            // Determined before the save, while the view still exists; afterwards the dialog
            // closes and the view must not be used any more.
            QWidget* dialog = closing(view);
            save(view);
            ASSERT_TRUE(closes(dialog)) << "the dialog closes";
            // The dialog can close before the store holds the new row, so the row is awaited by
            // its content and not read once.
            const auto after = rowOnce<Message>(table, id, clearing.isEmpty);
            ASSERT_TRUE(after);
            // The limit is 20000 ms. EXPECT is used so that the comparison of the rows below still
            // runs and is reported when the announcement fails to arrive.
            EXPECT_TRUE(QTest::qWaitFor([&] { return announced.contains(QString::fromLatin1(id)); }, 20000))
                << "the change stream never announced the save";
            // `comparable` is applied to both rows alike, to take out what the backend assigns
            // anew. The expected text is a single name, so a second changed field makes the
            // comparison fail, and so does no change.
            EXPECT_EQ(changed(comparable(*before), comparable(*after)), std::string(clearing.field))
                << before->ShortDebugString() << "\n"
                << after->ShortDebugString();
        }
    }

    // The choice fields a dialog shows, in the order of its widget tree.
    static QList<movra::MovraComboBoxViewBase*> choiceFields(QWidget* dialog)
    {
        // changeEachChoiceAndBack() uses the position in this list as the identity of a field.
        // Hidden and disabled boxes are left out, so a box that appears or disappears shifts the
        // positions of those after it.
        QList<movra::MovraComboBoxViewBase*> shown;
        for (auto* field : dialog->findChildren<movra::MovraComboBoxViewBase*>()) {
            if (field->isVisible() && field->isEnabled()) {
                shown.append(field);
            }
        }
        return shown;
    }

    // The option rows of a choice field's open list that are in sight, as (group, option).
    static QList<QPair<int, int>> builtOptions(const movra::MovraComboBoxViewBase* field)
    {
        // rowCounts() holds one number per group. For {2, 3} the pairs tried are (0,0), (0,1),
        // (1,0), (1,1) and (1,2), and those with a row in sight are kept. openList() takes a
        // non-empty result as the sign that the list is open.
        QList<QPair<int, int>> built;
        const QList<int> counts = field->rowCounts();
        for (int p = 0; p < counts.size(); ++p) {
            for (int o = 0; o < counts[p]; ++o) {
                // shownComboBoxRow takes the option first and the group last, the reverse of the
                // pair stored here. Callers that take a pair from this list have to swap it again,
                // with `second` as the option and `first` as the group.
                if (movra::testing::shownComboBoxRow(o, nullptr, p)) {
                    built.append({p, o});
                }
            }
        }
        return built;
    }

    // Finds the button by its localised tooltip among the visible ones and gives null if there is
    // none. A disabled arrow is returned as well; callers that care have to ask isEnabled().
    static QAbstractButton* arrowOf(movra::MovraComboBoxViewBase* field)
    {
        QAbstractButton* arrow = nullptr;
        for (QAbstractButton* button : field->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->toolTip() == movra::L10n::current().tooltip_action_toggle_combobox()) {
                arrow = button;
            }
        }
        return arrow;
    }

    // Opens a choice field's list with a click on its arrow, as the user does.
    static bool openList(movra::MovraComboBoxViewBase* field)
    {
        // Returns true only if the field still exists and at least one option is in sight. A
        // missing arrow gives false without a click.
        QAbstractButton* arrow = arrowOf(field);
        if (arrow == nullptr) {
            return false;
        }
        // The click can make the form rebuild its fields, which would leave a plain pointer
        // dangling during the wait. The QPointer turns null instead.
        const QPointer<movra::MovraComboBoxViewBase> alive(field);
        QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
        // A destroyed field ends the wait at once instead of after 20 seconds, and the final `&&
        // alive` then turns the result into false.
        return QTest::qWaitFor([&] { return !alive || !builtOptions(alive).isEmpty(); }, 20000) && alive;
    }

    // Closes an open list with another click on the arrow.
    static void closeList(movra::MovraComboBoxViewBase* field)
    {
        const QPointer<movra::MovraComboBoxViewBase> alive(field);
        QAbstractButton* arrow = arrowOf(field);
        // The arrow toggles the list, so a click while it is closed would open it. For that reason
        // nothing is clicked unless the overlay is showing.
        if (!field->overlayController().isShowing() || arrow == nullptr) {
            return;
        }
        QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
        // Here a field that was destroyed counts as closed, because its list went with it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->overlayController().isShowing(); }, 20000))
            << "the list stays open";
        settle();
    }

    // Clicks an option of the open list (on its tile, where the row has one) and waits for the
    // list to close.
    static bool clickOption(movra::MovraComboBoxViewBase* field, QPair<int, int> at)
    {
        // `at` is (group, option), so its parts are swapped for the lookup. An option that is not
        // in sight gives false, which the callers report through EXPECT_TRUE.
        const movra::testing::ComboBoxRow row = movra::testing::shownComboBoxRow(at.second, nullptr, at.first);
        if (!row) {
            return false;
        }
        const QPointer<movra::MovraComboBoxViewBase> alive(field);
        row.click();
        // Unlike in openList(), a field that was destroyed while waiting counts as success: the
        // choice may have made the form build a new one. A true result therefore does not mean
        // that `field` can still be used.
        return QTest::qWaitFor([&] { return !alive || !alive->overlayController().isShowing(); }, 20000);
    }

    static QString nameOf(const movra::MovraComboBoxViewBase* field)
    {
        // The label is preferred because it is what a reader of a failure message sees on screen;
        // the object name stands in for a field without one.
        return field->viewConfig().label.isEmpty() ? field->objectName() : field->viewConfig().label;
    }

    // The option rows of an open list: the one marked chosen (if any is in sight) and the first
    // other one.
    static std::pair<std::optional<QPair<int, int>>, std::optional<QPair<int, int>>> chosenAndOther(
        const movra::MovraComboBoxViewBase* field)
    {
        // Example: with rows (0,0), (0,1) and (0,2) of which (0,1) is marked, the result is chosen
        // (0,1) and other (0,0). An open list without a mark gives no chosen option, and a list
        // with a single, marked option gives no other one.
        std::optional<QPair<int, int>> chosen;
        std::optional<QPair<int, int>> other;
        for (const QPair<int, int>& at : builtOptions(field)) {
            const movra::testing::ComboBoxRow row = movra::testing::shownComboBoxRow(at.second, nullptr, at.first);
            // Rows of the MovraComboBoxRow type are asked directly whether they are selected; for
            // any other row widget the flag found by the lookup is used.
            auto* built = qobject_cast<movra::MovraComboBoxRow*>(row.widget);
            if (built ? built->isSelectedRow() : row.selected) {
                // value_or keeps the first marked row. A second marked one is ignored here and
                // does not become the "other" option either.
                chosen = chosen.value_or(at);
            } else if (!other) {
                other = at;
            }
        }
        return {chosen, other};
    }

    // Every choice field of the dialog holding a value is set to another option and then back to
    // the one it showed, in the order of the dialog, as the user does with the mouse; the names
    // of the fields so changed. A field a change before emptied (a breed when its species
    // changed) is chosen again as the user does. A field whose list offers no other option, or
    // that holds no value, is named in `skipped`.
    QStringList changeEachChoiceAndBack(QWidget* dialog, QStringList& skipped)
    {
        // What each field shows first; a field the dialog keeps as stored (its arrow is off) is
        // left as it is.
        QList<std::optional<QPair<int, int>>> firsts;
        QList<bool> opens;
        // The number of fields is fixed before anything is changed. The list itself is fetched
        // again in each round, since opening and closing can rebuild widgets, and a pointer kept
        // from an earlier round could be gone.
        const int count = int(choiceFields(dialog).size());
        for (int i = 0; i < count; ++i) {
            const QList<movra::MovraComboBoxViewBase*> fields = choiceFields(dialog);
            // The first round only looks at the fields. It has to finish for all of them before
            // the first change, because changing the species can empty the breed, and the breed's
            // first option could then no longer be read.
            const QPointer<movra::MovraComboBoxViewBase> field = i < fields.size() ? fields[i] : nullptr;
            QAbstractButton* arrow = field ? arrowOf(field) : nullptr;
            // The && chain opens the list only for an enabled arrow. A field without an arrow, or
            // with a disabled one, is recorded as not opened without counting as a failure; the
            // check below fails for an enabled arrow whose list stays shut.
            opens.append(arrow && arrow->isEnabled() && openList(field));
            EXPECT_TRUE(opens.back() || !arrow || !arrow->isEnabled())
                << (field ? nameOf(field).toStdString() : std::string()) << ": the list does not open";
            firsts.append(opens.back() && field ? chosenAndOther(field).first : std::nullopt);
            if (field) {
                // Closed before the next field is tried, so that two lists are not open at once
                // and rows of one are not taken for rows of the other.
                closeList(field);
            }
        }
        QStringList changed;
        for (int i = 0; i < firsts.size(); ++i) {
            QList<movra::MovraComboBoxViewBase*> fields = choiceFields(dialog);
            // Positions identify the fields, so once there are fewer of them the remaining indices
            // can no longer be matched, and the loop stops instead of skipping one.
            if (i >= fields.size()) {
                ADD_FAILURE() << "a choice field went away";
                break;
            }
            QPointer<movra::MovraComboBoxViewBase> field = fields[i];
            const QString name = nameOf(field);
            SCOPED_TRACE(name.toStdString());
            if (!opens[i]) {
                skipped << name + QStringLiteral(" (kept as stored)");
                continue;
            }
            // A failure for one field goes on to the next; the fields are checked as independently
            // as the dialog allows.
            if (!openList(field)) {
                ADD_FAILURE() << "the list does not open";
                continue;
            }
            auto [chosen, other] = chosenAndOther(field);
            // The field held a value at first and holds none now. Example: the species was set to
            // another and back, which emptied the breed; the species is already the first one
            // again, so the position remembered in `firsts` is clicked to restore the breed before
            // it is tested itself.
            if (!chosen && firsts[i]) {
                EXPECT_TRUE(clickOption(field, *firsts[i])) << "the first option chosen again";
                settle();
                // The click closed the list, and the field may have been rebuilt. It is opened
                // again so that the marks are read from the list as it stands now.
                if (!field || !openList(field)) {
                    ADD_FAILURE() << "the list does not open again";
                    continue;
                }
                std::tie(chosen, other) = chosenAndOther(field);
            }
            // Without a chosen option there is nothing to go back to, and without another one
            // nothing to change to. The list is closed so that it does not cover the fields that
            // follow.
            if (!chosen || !other) {
                skipped << name;
                closeList(field);
                continue;
            }
            // A plain click on the other option, after which settle() gives the form time to react
            // before the field pointer is checked.
            EXPECT_TRUE(clickOption(field, *other)) << "another option chosen";
            settle();
            // The form may have built the field anew for the new value.
            if (!field) {
                // A null QPointer means that the old widget was destroyed. Its replacement is
                // expected at the same position, which holds as long as the number and order of
                // the fields stay the same.
                fields = choiceFields(dialog);
                if (i >= fields.size()) {
                    ADD_FAILURE() << "the field is gone";
                    break;
                }
                field = fields[i];
            }
            if (!openList(field)) {
                ADD_FAILURE() << "the list does not open again";
                continue;
            }
            // `chosen` is a position, not a value, so going back relies on the list having the
            // same order as before. The test of the user's own settings, where the order can
            // change with the language, looks options up by value instead.
            EXPECT_TRUE(clickOption(field, *chosen)) << "the first option chosen again";
            settle();
            changed << name;
        }
        // The caller uses this list to check that a dialog had at least one choice to test;
        // `skipped` explains the fields that are missing from it.
        return changed;
    }

    // The practice as a save keeps it: its contact entries without their identifiers, and no
    // state however the address names it (another country chosen empties the state, which goes
    // out as the empty identifier).
    static Tenant_TenantServiceDto practiceAsKept(Tenant_TenantServiceDto practice)
    {
        // Applied to the row before and to the row after the save, so a state missing on one side
        // and sent as the empty identifier on the other compare as equal. A real state identifier
        // is left in, and a change of it is still found.
        practice = withoutContactIds(practice);
        if (practice.address().state_id() == "00000000-0000-0000-0000-000000000000") {
            // mutable_address() would create an address that is not there and so mark it as set.
            // It is called only when the state identifier was found, which means that the address
            // exists.
            practice.mutable_address()->clear_state_id();
        }
        return practice;
    }

    template<class M>
    static M unchanged(M message)
    {
        // The counterpart of withoutContactIds() for rows that are compared as they stand, needed
        // because reading() expects a function pointer.
        return message;
    }

    // A reading of one row of the store, reduced to what a save must keep.
    template<class M>
    static std::function<std::unique_ptr<protobuf::Message>()> reading(const char* table, const char* id,
                                                                       M (*comparable)(M))
    {
        // Returns a function instead of a message, so the same reading serves for the row before
        // the save and for polling afterwards. The concrete type is hidden behind
        // protobuf::Message, which lets rows of different tables stand in one list. The two texts
        // are captured as pointers, so they must outlive the function; the seed constants do.
        return [table, id, comparable]() -> std::unique_ptr<protobuf::Message> {
            const auto now = row<M>(table, id);
            // A missing row gives null. The reduction is applied here, so the two readings that
            // are compared have been treated the same way.
            return now ? std::make_unique<M>(comparable(*now)) : nullptr;
        };
    }

    // An absent wrapper reads as the default message with an empty text, so "not set" and "set to
    // empty" both count as empty.
    static bool emptyText(const google::protobuf::StringValue& value) { return value.value().empty(); }
    static bool emptyReference(const google::protobuf::StringValue& value)
    {
        // A choice taken back may be stored without an identifier or with the empty one; both
        // forms count as no reference.
        return value.value().empty() || value.value() == "00000000-0000-0000-0000-000000000000";
    }
};

// Jonas Weber: salutation, title, names, address, an e-mail and a phone number.
TEST_F(EditDialogs, CustomerShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    // The snapshot is taken before the dialog opens, and the expected values come from it and not
    // from literals, so most of the test follows the seed if that changes.
    const auto before = row<PatientOwner_PatientOwnerServiceDto>(seed::kPatientOwnerTable, seed::kOwnerJonasWeber);
    ASSERT_TRUE(before);
    // Makes sure that there is something to compare: without a title the title check would be
    // between two empty texts, and expectContactRows() reads entry 0 of both lists.
    ASSERT_TRUE(before->has_title() && before->mail_addresses_size() == 1 && before->phone_numbers_size() == 1);

    auto* view = openCustomer(seed::kOwnerJonasWeber);
    ASSERT_NE(view, nullptr);

    movra::PersonalDataForm* person = view->personalDataForm();
    // The row stores the salutation as the API writes it, while the radio field holds the number
    // of the application's own enum. The stored value is converted so that both sides speak of the
    // same enum.
    EXPECT_EQ(person->salutationField()->field()->value().toInt(),
              int(movra::salutation::fromApiValue(before->salutation())));
    EXPECT_EQ(textOf(person->titleField()), QString::fromStdString(before->title().value()));
    EXPECT_EQ(textOf(person->firstNameField()), QString::fromStdString(before->first_name()));
    EXPECT_EQ(textOf(person->lastNameField()), QString::fromStdString(before->last_name()));
    movra::AddressForm* address = view->addressForm();
    EXPECT_EQ(textOf(address->streetField()), QString::fromStdString(before->street()));
    EXPECT_EQ(textOf(address->postalCodeField()), QString::fromStdString(before->zip_code()));
    EXPECT_EQ(textOf(address->cityField()), QString::fromStdString(before->city()));
    // The country is compared by identifier through the form's cubit, since a text on screen would
    // give a name and not the stored id.
    auto* cubit = movra::findProvided<movra::EditCustomerFormCubit>(view);
    ASSERT_NE(cubit, nullptr);
    EXPECT_EQ(cubit->state().country.reference.id().value(), QString::fromStdString(before->country_id()));
    expectContactRows(view->contactDataForm(), *before);
    // Needed because the ASSERTs in expectContactRows() do not end this test by themselves.
    ASSERT_FALSE(HasFatalFailure());

    retype(address->cityField(), QStringLiteral("Bonn"));
    view->anchorDialog()->basicDialog()->activatePrimary();
    ASSERT_TRUE(closes(view)) << "the dialog closes";
    // Waits until the new city has arrived, so the comparison below does not run on the row as it
    // was before the save.
    const auto after = rowOnce<PatientOwner_PatientOwnerServiceDto>(
        seed::kPatientOwnerTable, seed::kOwnerJonasWeber, [&](const auto& now) { return now.city() == "Bonn"; });
    ASSERT_TRUE(after);
    // If the save had lost the title as well, the result would name two fields and the test would
    // fail. The identifiers of the contact entries are taken out on both sides first.
    EXPECT_EQ(changed(withoutContactIds(*before), withoutContactIds(*after)), std::string("city"));
}

// The practice: its names, its address, an e-mail and a phone number.
TEST_F(EditDialogs, PracticeShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<Tenant_TenantServiceDto>(seed::kTenantTable, seed::kPracticeStadtpark);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->mail_addresses_size() == 1 && before->phone_numbers_size() == 1);

    auto* view = openPractice(seed::kPracticeStadtpark);
    ASSERT_NE(view, nullptr);

    EXPECT_EQ(textOf(view->nameForm()->line(0)), QString::fromStdString(before->name()));
    EXPECT_EQ(textOf(view->nameForm()->line(1)), QString::fromStdString(before->name_addition1()));
    EXPECT_EQ(textOf(view->nameForm()->line(2)), QString::fromStdString(before->name_addition2()));
    movra::AddressForm* address = view->addressForm();
    EXPECT_EQ(textOf(address->streetField()), QString::fromStdString(before->address().street()));
    EXPECT_EQ(textOf(address->postalCodeField()), QString::fromStdString(before->address().zip_code()));
    EXPECT_EQ(textOf(address->cityField()), QString::fromStdString(before->address().city()));
    expectContactRows(view->contactDataForm(), *before);
    ASSERT_FALSE(HasFatalFailure());

    retype(view->nameForm()->line(1), QStringLiteral("Kleintiere und Exoten"));
    view->save();
    ASSERT_TRUE(closes(view)) << "the dialog closes";
    const auto after = rowOnce<Tenant_TenantServiceDto>(
        seed::kTenantTable, seed::kPracticeStadtpark,
        [&](const auto& now) { return now.name_addition1() == "Kleintiere und Exoten"; });
    ASSERT_TRUE(after);
    // The other two name lines are part of this check: a form that wrote its lines to the wrong
    // fields would add further names to the result.
    EXPECT_EQ(changed(withoutContactIds(*before), withoutContactIds(*after)), std::string("name_addition1"));
}

// A team member, Dr. Ben Krüger: salutation, title, names, e-mail and role.
TEST_F(EditDialogs, TeamMemberShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<User_UserServiceDto>(seed::kUserTable, seed::kUserVeterinarian);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->human_user_data().has_title());

    auto* view = open<movra::EditUserView>(
        QStringLiteral("editUser"),
        {{QStringLiteral("userIdQueryParam"), QString::fromLatin1(seed::kUserVeterinarian)}},
        [](movra::EditUserView* v) { return v->anchorDialog() && v->form(); }, "the team member dialog");
    ASSERT_NE(view, nullptr);
    movra::PersonalDataForm* person = view->form();
    const HumanUser_UserServiceDto& human = before->human_user_data();
    // The salutation is converted from its stored form, as in the customer test; here the personal
    // data lies in the nested human_user_data.
    EXPECT_EQ(person->salutationField()->field()->value().toInt(),
              int(movra::salutation::fromApiValue(human.salutation_id())));
    EXPECT_EQ(textOf(person->titleField()), QString::fromStdString(human.title().value()));
    EXPECT_EQ(textOf(person->firstNameField()), QString::fromStdString(human.first_name()));
    EXPECT_EQ(textOf(person->lastNameField()), QString::fromStdString(human.last_name()));
    EXPECT_EQ(textOf(person->eMailField()), QString::fromStdString(before->email()));
    ASSERT_NE(person->roleField(), nullptr);
    // The check is that some role is chosen; which one it was is remembered as an index below and
    // not compared with the stored value.
    EXPECT_TRUE(person->roleField()->field()->value().isValid()) << "the stored role is chosen";

    // A team member's name is the member's own; the practice changes the role.
    movra::MovraRadioButtonFormField* role = person->roleField();
    const int was = role->activeIndex();
    // An index below zero would mean that no button is active. The click would then set a first
    // role and not change one.
    ASSERT_GE(was, 0);
    ASSERT_GE(role->buttons().size(), 2);
    // Picks a button that is surely not the active one: 0 becomes 1, and any other index becomes
    // 0. Two buttons are enough for this.
    const int other = was == 0 ? 1 : 0;
    QTest::mouseClick(role->buttons().at(other), Qt::LeftButton);
    QCoreApplication::processEvents();
    view->save();
    ASSERT_TRUE(closes(view)) << "the dialog closes";
    // The stored value that belongs to the clicked button is not known here, so the wait ends as
    // soon as tenant_user_data differs at all. What exactly changed is checked afterwards.
    const auto after = rowOnce<User_UserServiceDto>(seed::kUserTable, seed::kUserVeterinarian, [&](const auto& now) {
        return !protobuf::util::MessageDifferencer::Equals(now.tenant_user_data(), before->tenant_user_data());
    });
    ASSERT_TRUE(after);
    EXPECT_EQ(changed(*before, *after), std::string("tenant_user_data"));
    // The outer comparison can only say that tenant_user_data changed. The inner one shows that
    // the role type is the one value in it that did.
    EXPECT_EQ(changed(before->tenant_user_data(), after->tenant_user_data()), std::string("tenant_user_type"));
}

// The signed-in user's own data (the practice's administrator): the name is the user's to change.
TEST_F(EditDialogs, OwnUserShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<User_UserServiceDto>(seed::kUserTable, seed::kUserAdministrator);
    ASSERT_TRUE(before);

    // An empty query opens the dialog on the signed-in user, so the row compared here has to be
    // the administrator's.
    auto* view = open<movra::EditUserView>(
        QStringLiteral("editUser"), {}, [](movra::EditUserView* v) { return v->anchorDialog() && v->form(); },
        "the user's own dialog");
    ASSERT_NE(view, nullptr);
    movra::PersonalDataForm* person = view->form();
    const HumanUser_UserServiceDto& human = before->human_user_data();
    EXPECT_EQ(person->salutationField()->field()->value().toInt(),
              int(movra::salutation::fromApiValue(human.salutation_id())));
    EXPECT_EQ(textOf(person->titleField()), QString::fromStdString(human.title().value()));
    EXPECT_EQ(textOf(person->firstNameField()), QString::fromStdString(human.first_name()));
    EXPECT_EQ(textOf(person->lastNameField()), QString::fromStdString(human.last_name()));
    // The e-mail field may be missing from the user's own dialog; its text is compared when it is
    // there.
    if (person->eMailField() != nullptr) {
        EXPECT_EQ(textOf(person->eMailField()), QString::fromStdString(before->email()));
    }

    retype(person->lastNameField(), QStringLiteral("Brandt-Hoffmann"));
    view->save();
    ASSERT_TRUE(closes(view)) << "the dialog closes";
    const auto after = rowOnce<User_UserServiceDto>(seed::kUserTable, seed::kUserAdministrator, [&](const auto& now) {
        return now.human_user_data().last_name() == "Brandt-Hoffmann";
    });
    ASSERT_TRUE(after);
    // Checked at two levels, because a lost title or first name would also be reported just as
    // "human_user_data" by the outer comparison.
    EXPECT_EQ(changed(*before, *after), std::string("human_user_data"));
    EXPECT_EQ(changed(before->human_user_data(), after->human_user_data()), std::string("last_name"));
}

// Bello's check-up: the patient and customer, the reason and the responsible veterinarian.
TEST_F(EditDialogs, CaseShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, seed::kCaseBelloCheckUp);
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->reason().empty());

    auto* view = openCase();
    ASSERT_NE(view, nullptr);
    // Patient, owner and veterinarian are compared through the section's state, where their
    // identifiers are available. These values are read before anything is typed.
    const movra::ExaminationSectionState& examination = view->examinationSection()->cubit()->state();
    EXPECT_EQ(textOf(view->examinationSection()->reasonField()), QString::fromStdString(before->reason()));
    // The outer optional and the patient inside it are both tested before the access in the next
    // line; the owner and the veterinarian get the same treatment below.
    ASSERT_TRUE(examination.patientAndOwner && examination.patientAndOwner->patient);
    EXPECT_EQ(examination.patientAndOwner->patient->id().value(), QString::fromStdString(before->patient_id()));
    ASSERT_TRUE(examination.patientAndOwner->patientOwner);
    EXPECT_EQ(examination.patientAndOwner->patientOwner->id().value(),
              QString::fromStdString(before->patient_owner_id()));
    ASSERT_TRUE(examination.veterinarian);
    EXPECT_EQ(examination.veterinarian->userId().value(), QString::fromStdString(before->vet_id()));

    retype(view->examinationSection()->reasonField(), QStringLiteral("Kontrolle nach Impfung"));
    view->anchorDialog()->basicDialog()->activatePrimary();
    ASSERT_TRUE(closes(view)) << "the dialog closes";
    const auto after = rowOnce<MedicalCase_MedicalCareServiceDto>(
        seed::kMedicalCaseTable, seed::kCaseBelloCheckUp,
        [&](const auto& now) { return now.reason() == "Kontrolle nach Impfung"; });
    ASSERT_TRUE(after);
    // Patient, owner and veterinarian were not touched, so a form that dropped one of them on
    // saving would be found here.
    EXPECT_EQ(changed(*before, *after), std::string("reason"));
}

// "Verantwortlich" holding a person opens as an empty one does: by a click on its arrow, and by
// the keyboard (Tab reaches the chosen person, Down opens the list on it). Another person chosen
// each way, the save stores the last one.
TEST_F(EditDialogs, CaseResponsiblePersonIsChosenAnewByClickAndByKeyboard)
{
    signIn();
    const auto before = row<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, seed::kCaseBelloCheckUp);
    ASSERT_TRUE(before);
    auto* view = openCase();
    ASSERT_NE(view, nullptr);
    // Two wrappers lie around the combo box itself: the domain widget and the simple combo box.
    // The findChild result is used unchecked because openCase() has already waited for it.
    auto* combo =
        view->examinationSection()->findChild<movra::ResponsibleUserComboBox*>()->simpleComboBox()->comboBox();
    // Gives an empty text when nothing is chosen or the option carries no user, so it can be
    // called at any moment, even between two choices.
    const auto chosenId = [&] {
        const auto& selected = combo->cubit().state().selectedOption;
        return selected && selected->value.user ? selected->value.user->userId().value() : QString();
    };
    // The flag alone can be set before the rows are built, so a visible first row is required too.
    // After that an option can be clicked.
    const auto isOpen = [&] {
        return combo->cubit().state().isOverlayVisible && static_cast<bool>(movra::testing::shownComboBoxRow(0));
    };
    const QString stored = chosenId();
    ASSERT_EQ(stored, QString::fromStdString(before->vet_id()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return combo->selectedOptionField() && combo->selectedOptionField()->isVisible(); }, 20000))
        << "the chosen person is shown";

    // By click: the chosen entry's arrow opens the list; another person is clicked.
    QAbstractButton* arrow = nullptr;
    // Same search as in arrowOf(), but limited to the part that shows the chosen person, so the
    // arrow clicked is the one a user sees while a value is set.
    for (QAbstractButton* b : combo->selectedOptionField()->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->toolTip() == movra::L10n::current().tooltip_action_toggle_combobox()) {
            arrow = b;
        }
    }
    ASSERT_NE(arrow, nullptr);
    QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
    ASSERT_TRUE(QTest::qWaitFor(isOpen, 20000)) << "the list opens by click while a person is chosen";
    QCoreApplication::processEvents();
    // A copy of the options, so the list can be used after the overlay has closed; the keyboard
    // part below works with the same copy.
    const auto options = combo->cubit().state().optionParents.value(0).options;
    // Three are needed: the stored person, the one chosen by click and a different one chosen by
    // keyboard. With two, the last step would have to return to the stored person, and the save
    // would change nothing.
    ASSERT_GE(options.size(), 3) << "three people to choose from";
    int other = 0;
    // Finds the first option that is not the stored person. If the stored one is at index 0, the
    // result is 1; if it is further down, the result is 0.
    while (other < options.size() && options[other].value.user &&
           options[other].value.user->userId().value() == stored) {
        ++other;
    }
    const movra::testing::ComboBoxRow option = movra::testing::shownComboBoxRow(other);
    ASSERT_TRUE(option);
    option.click();
    // Both conditions are awaited together: the new choice and the closed list. The keyboard part
    // would otherwise start while the old overlay is still there.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return chosenId() != stored && !combo->cubit().state().isOverlayVisible; }, 20000))
        << "another person chosen by click";
    const QString byClick = chosenId();

    // By keyboard: Tab from the reason reaches the chosen person; Down opens the list on it,
    // another Down (or Up at the end) marks the next one and Return takes it.
    QLineEdit* reason = view->examinationSection()->reasonField()->textField()->lineEdit();
    // Gives the Tab key a fixed starting point, independent of where the mouse click left the
    // focus.
    reason->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return combo->selectedOptionField() && combo->selectedOptionField()->isVisible(); }, 20000));
    QWidget* holder = combo->selectedOptionField()->findChild<QWidget*>(QStringLiteral("comboBoxSelectedOption"));
    ASSERT_NE(holder, nullptr);
    // At most four Tabs are pressed, so a person who cannot be reached leads to a failed check and
    // not to an endless loop. Each key goes to the widget that has the focus at that moment.
    for (int i = 0; i < 4 && QApplication::focusWidget() != holder; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(QApplication::focusWidget(), holder) << "Tab reaches the chosen person";
    QTest::keyClick(holder, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor(isOpen, 20000)) << "Down opens the list while a person is chosen";
    // An open list may not have a highlight yet. The position of the highlight is needed to work
    // out how many arrow keys to press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->cubit().state().currentOptionIndex.has_value(); }, 20000));
    // The highlight starts on the chosen person; the arrows go to one chosen neither before nor now.
    const auto marked = combo->cubit().state().currentOptionIndex;
    ASSERT_TRUE(marked.has_value());
    int target = 0;
    // Skips the stored person and the one chosen by click. With these two at 0 and 1, the target
    // is 2, and the store must differ from both values at the end.
    while (target < options.size() && (options[target].value.user->userId().value() == stored ||
                                       options[target].value.user->userId().value() == byClick)) {
        ++target;
    }
    ASSERT_LT(target, options.size());
    // `at` counts along with the highlight, one key per step. From 1 to 3 this presses Down twice,
    // from 3 to 2 it presses Up once, and with the highlight already on the target it presses
    // nothing.
    for (int at = marked->optionIndex; at != target; at += target > at ? 1 : -1) {
        QTest::keyClick(QApplication::focusWidget(), target > at ? Qt::Key_Down : Qt::Key_Up);
    }
    // Confirms that the highlight moved in step with the keys before Return takes the option; a
    // skipped or repeated row would show here.
    ASSERT_EQ(combo->cubit().state().currentOptionIndex->optionIndex, target);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return chosenId() != byClick && !combo->cubit().state().isOverlayVisible; }, 20000))
        << "another person chosen by keyboard";
    const QString byKeyboard = chosenId();
    ASSERT_FALSE(byKeyboard.isEmpty());

    view->anchorDialog()->basicDialog()->activatePrimary();
    ASSERT_TRUE(closes(view)) << "the dialog closes";
    // The wait is for the person chosen by keyboard. The one chosen by click was replaced before
    // the save and must not be what the store ends up with.
    const auto after = rowOnce<MedicalCase_MedicalCareServiceDto>(
        seed::kMedicalCaseTable, seed::kCaseBelloCheckUp,
        [&](const auto& now) { return QString::fromStdString(now.vet_id()) == byKeyboard; });
    ASSERT_TRUE(after);
    EXPECT_EQ(changed(*before, *after), std::string("vet_id"));
}

// Bello: names, species, breed, gender, birthday, chip, weight, coat, colour and notes.
TEST_F(EditDialogs, AnimalShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<Animal_PatientServiceDto>(seed::kAnimalTable, seed::kAnimalBello);
    ASSERT_TRUE(before);
    // Each optional value checked below has to be stored, otherwise the comparison would pass with
    // both sides empty. The two sizes allow entry 0 to be read.
    ASSERT_TRUE(before->has_official_name() && before->has_lineage_name() && before->has_color() &&
                before->has_notes() && before->has_breed_id() && before->has_animal_coat_id() &&
                before->weights_size() == 1 && before->identification_marks_size() == 1);

    auto* view = openAnimal(*before);
    ASSERT_NE(view, nullptr);

    movra::SingleAnimalForm* names = view->singleAnimalForm();
    EXPECT_EQ(textOf(names->nameField()), QString::fromStdString(before->calling_name()));
    EXPECT_EQ(textOf(names->officialNameField()), QString::fromStdString(before->official_name().value()));
    ASSERT_TRUE(names->isLineageNameShown()) << "a stored lineage name is shown";
    EXPECT_EQ(textOf(names->lineageNameField()), QString::fromStdString(before->lineage_name().value()));
    movra::AnimalSpeciesForm* kind = view->speciesForm();
    // Choices are compared by identifier. value_or turns a missing choice into an empty text,
    // which then differs from the stored id and fails the check.
    EXPECT_EQ(chosen(kind->speciesField()).value_or(QString()), QString::fromStdString(before->species_id().value()));
    EXPECT_EQ(chosen(kind->breedField()).value_or(QString()), QString::fromStdString(before->breed_id().value()));
    EXPECT_EQ(chosen(kind->genderField()).value_or(QString()), QString::fromStdString(before->gender_id().value()));
    // Just the year is looked for, because the order and separators of day and month depend on how
    // the field formats a date.
    EXPECT_TRUE(textOf(kind->birthdayField()).contains(QString::number(before->birthday().year())))
        << textOf(kind->birthdayField()).toStdString();
    ASSERT_NE(kind->estimatedField(), nullptr);
    ASSERT_FALSE(kind->estimatedField()->checkboxes().isEmpty());
    EXPECT_EQ(kind->estimatedField()->checkboxes().front()->value(), before->is_birthday_estimated());
    // The list must hold exactly one mark before front() is used. Number and type are then
    // compared separately, as text and as identifier.
    const QList<movra::IdentificationFeatureInput*> marks = view->identificationForm()->featureList()->inputs();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(textOf(marks.front()->numberField()), QString::fromStdString(before->identification_marks(0).value()));
    EXPECT_EQ(chosen(marks.front()->typeField()).value_or(QString()),
              QString::fromStdString(before->identification_marks(0).type_id()));
    EXPECT_EQ(chosen(view->identificationForm()->coatOfHairField()).value_or(QString()),
              QString::fromStdString(before->animal_coat_id().value()));
    EXPECT_EQ(textOf(view->identificationForm()->hairColorField()), QString::fromStdString(before->color().value()));
    const QList<movra::AnimalWeightInput*> weights = view->weightForm()->rows();
    ASSERT_EQ(weights.size(), 1);
    // The weight is compared with a fixed text with a decimal comma, and just its beginning, so
    // what the field shows after the number does not matter.
    EXPECT_TRUE(textOf(weights.front()->weightField()).startsWith(QStringLiteral("6,4")))
        << textOf(weights.front()->weightField()).toStdString();
    EXPECT_FALSE(textOf(weights.front()->dateField()).isEmpty());
    movra::MovraTextFormField* notes = view->medicalHintsForm()->notesField();
    ASSERT_NE(notes, nullptr);
    // Read from the text field and not with textOf(), which looks for a line edit; the notes can
    // have several lines.
    EXPECT_EQ(notes->textField()->text(), QString::fromStdString(before->notes().value()));

    retype(view->identificationForm()->hairColorField(), QStringLiteral("schwarz"));
    view->save();
    ASSERT_TRUE(closes(view)) << "the dialog closes";
    const auto after = rowOnce<Animal_PatientServiceDto>(
        seed::kAnimalTable, seed::kAnimalBello, [&](const auto& now) { return now.color().value() == "schwarz"; });
    ASSERT_TRUE(after);
    // Weights and marks are compared with their identifiers here; unlike contact entries they go
    // through no reduction, so they have to come back exactly as they were stored.
    EXPECT_EQ(changed(*before, *after), std::string("color")) << before->ShortDebugString() << "\n"
                                                              << after->ShortDebugString();
}

// The lab box of the Stadtpark: name, serial number, a fixed address and the display settings.
TEST_F(EditDialogs, BoxShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<Box_BoxServiceDto>(seed::kBoxTable, seed::kBoxStadtparkLab);
    ASSERT_TRUE(before);
    // These optional values must be present for the comparisons below to say anything; the address
    // in particular stands for a box with a fixed network setting.
    ASSERT_TRUE(before->has_ip_address() && before->has_language_id() && before->has_country_id() &&
                before->has_timezone_id());

    auto* page = openBox();
    ASSERT_NE(page, nullptr);
    auto* configuration = page->view()->findChild<movra::BoxConfigurationSection*>();
    EXPECT_EQ(textOf(configuration->nameField()), QString::fromStdString(before->name()));
    EXPECT_EQ(textOf(configuration->serialNumberField()), QString::fromStdString(before->box_serial_number()));
    movra::BoxNetworkFields* network = page->view()->findChild<movra::BoxNetworkSettingsSection*>()->fields();
    EXPECT_EQ(textOf(network->ipAddressField()), QString::fromStdString(before->ip_address().value()));
    EXPECT_EQ(textOf(network->subnetMaskField()), QString::fromStdString(before->subnet_mask().value()));
    EXPECT_EQ(textOf(network->gatewayField()), QString::fromStdString(before->gateway().value()));
    EXPECT_EQ(textOf(network->dnsField()), QString::fromStdString(before->dns().value()));
    movra::BoxNetworkFields* display = page->view()->findChild<movra::BoxLanguageSection*>()->fields();
    // The value of a country option carries its identifier directly, while language and time zone
    // carry it in a reference. Each choice is asserted before it is dereferenced.
    const auto country = chosen(display->countryField());
    ASSERT_TRUE(country) << "the stored country is chosen";
    EXPECT_EQ(country->id, QString::fromStdString(before->country_id().value()));
    const auto language = chosen(display->languageField());
    ASSERT_TRUE(language) << "the stored language is chosen";
    EXPECT_EQ(language->reference.id().value(), QString::fromStdString(before->language_id().value()));
    const auto timezone = chosen(display->timezoneField());
    ASSERT_TRUE(timezone) << "the stored time zone is chosen";
    EXPECT_EQ(timezone->reference.id().value(), QString::fromStdString(before->timezone_id().value()));

    retype(configuration->nameField(), QStringLiteral("Labor Erdgeschoss"));
    page->view()->complete();
    ASSERT_TRUE(closes(page)) << "the dialog closes";
    const auto after = rowOnce<Box_BoxServiceDto>(seed::kBoxTable, seed::kBoxStadtparkLab,
                                                  [&](const auto& now) { return now.name() == "Labor Erdgeschoss"; });
    ASSERT_TRUE(after);
    // The network and display values were loaded into the form and go out again with the save, so
    // this also shows that they survive the round trip.
    EXPECT_EQ(changed(*before, *after), std::string("name"));
}

// The haematology analyser on the lab box: name, type, its own address and port, the server's
// network and port.
TEST_F(EditDialogs, LabDeviceShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before = row<LabDevice_LabDeviceServiceDto>(seed::kLabDeviceTable, seed::kLabDeviceHaematology);
    ASSERT_TRUE(before);
    // These are plain values, for which an empty text or 0 is the same as not set. They have to be
    // filled so that the search for them below is meaningful.
    ASSERT_TRUE(!before->device_ip().empty() && before->device_port() != 0 && before->server_port() != 0);

    auto* page = openLabDevice(*before);
    ASSERT_NE(page, nullptr);
    const movra::AddLaboratoryDeviceState& state = page->cubit()->state();
    EXPECT_EQ(textOf(fieldNamed(page->view(), "labDeviceNameField")), QString::fromStdString(before->display_name()));
    EXPECT_EQ(state.selectedLabDeviceType.value_or(QString()),
              QString::fromStdString(before->device_type_identifier()));
    EXPECT_TRUE(state.serverNetworkType.has_value()) << "the server's network is chosen";
    // The texts of the connection fields are collected and searched, so the test does not depend
    // on the order of the fields. The joined list in the failure message shows what was there
    // instead.
    QStringList shown;
    for (auto* field : page->view()
                           ->findChild<QWidget*>(QStringLiteral("labDeviceConnectionFields"))
                           ->findChildren<movra::MovraTextFormField*>()) {
        shown << textOf(field);
    }
    EXPECT_TRUE(shown.contains(QString::fromStdString(before->device_ip()))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QString::number(before->device_port()))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QString::number(before->server_port()))) << shown.join(u'|').toStdString();

    retype(fieldNamed(page->view(), "labDeviceNameField"), QStringLiteral("Blutbild"));
    page->view()->save(false);
    ASSERT_TRUE(closes(page)) << "the dialog closes";
    const auto after =
        rowOnce<LabDevice_LabDeviceServiceDto>(seed::kLabDeviceTable, seed::kLabDeviceHaematology,
                                               [&](const auto& now) { return now.display_name() == "Blutbild"; });
    ASSERT_TRUE(after);
    // Type, address and ports are sent along with the new name, and any of them altered on the way
    // would appear as a second name here.
    EXPECT_EQ(changed(*before, *after), std::string("display_name"));
}

// Bello's in-house chemistry order: the reason and the responsible veterinarian.
TEST_F(EditDialogs, LabProfileOrderShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before =
        row<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, seed::kTreatmentBelloChemistry);
    ASSERT_TRUE(before);
    ASSERT_TRUE(!before->reason().empty() && !before->user_id().empty());

    auto* page = openLabOrder();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(textOf(fieldNamed(page->view(), "labProfileReason")), QString::fromStdString(before->reason()));
    const auto responsible =
        chosen(page->view()
                   ->findChild<movra::ResponsibleUserComboBox*>(QStringLiteral("labProfileResponsible"))
                   ->simpleComboBox());
    // Two things are checked: that an option is chosen and that this option carries a user.
    ASSERT_TRUE(responsible && responsible->user) << "the responsible user is chosen";
    EXPECT_EQ(responsible->user->userId().value(), QString::fromStdString(before->user_id()));

    retype(fieldNamed(page->view(), "labProfileReason"), QStringLiteral("Polydipsie, Kontrolle"));
    page->view()->saveOrUpdate();
    ASSERT_TRUE(closes(page)) << "the dialog closes";
    const auto after = rowOnce<MedicalTreatment_MedicalCareServiceDto>(
        seed::kMedicalTreatmentTable, seed::kTreatmentBelloChemistry,
        [&](const auto& now) { return now.reason() == "Polydipsie, Kontrolle"; });
    ASSERT_TRUE(after);
    // The responsible person was loaded but not touched, so user_id must come back as it was.
    EXPECT_EQ(changed(*before, *after), std::string("reason"));
}

// Bello's reference-lab order: reason, responsible veterinarian, laboratory, species and breed,
// sample date, barcode, invoice recipient, test guides and notes.
TEST_F(EditDialogs, TreatmentShowsEveryStoredValueAndSavesOnlyTheChange)
{
    signIn();
    const auto before =
        row<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, seed::kTreatmentBelloReferenceLab);
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->has_external_lab_order() && before->external_lab_order().has_pre_printed_barcode());
    // Refers into `before`, which stays alive and unmodified until the end of the test.
    const auto& order = before->external_lab_order();

    auto* page = openReferenceLabOrder();
    ASSERT_NE(page, nullptr);
    const movra::ExternalLabProfileEditFormState& state = page->cubit()->state();
    EXPECT_EQ(textOf(fieldNamed(page->view(), "externalLabReason")), QString::fromStdString(before->reason()));
    const auto responsible =
        chosen(page->view()
                   ->findChild<movra::ResponsibleUserComboBox*>(QStringLiteral("externalLabResponsible"))
                   ->simpleComboBox());
    ASSERT_TRUE(responsible && responsible->user) << "the responsible user is chosen";
    // For a reference-lab order the responsible person is compared with vet_id of the nested
    // order, whereas the in-house order is compared with user_id of the treatment.
    EXPECT_EQ(responsible->user->userId().value(), QString::fromStdString(order.vet_id()));
    // This optional can be dereferenced without a check because openReferenceLabOrder() waits
    // until it has a value. Species and breed are not part of that condition and are asserted
    // first.
    EXPECT_EQ(state.selectedReferenceLabClient->referenceLabId.value(),
              QString::fromStdString(order.reference_lab_id()));
    ASSERT_TRUE(state.selectedReferenceLabSpecie);
    EXPECT_EQ(state.selectedReferenceLabSpecie->id.value(), QString::fromStdString(order.reference_lab_species_id()));
    ASSERT_TRUE(state.selectedReferenceLabBreed);
    EXPECT_EQ(state.selectedReferenceLabBreed->id.value(), QString::fromStdString(order.reference_lab_breed_id()));
    EXPECT_EQ(state.prePrintedBarcode.value_or(QString()), QString::fromStdString(order.pre_printed_barcode().value()));
    EXPECT_EQ(state.notes.value_or(QString()), QString::fromStdString(order.order_notes().value()));
    // Compares the number of test guides, not which ones they are.
    EXPECT_EQ(state.selectedTestGuides.size(), order.lab_profile_ids_size());
    EXPECT_TRUE(state.sampleExtractionDate.has_value() && !state.sampleExtractionDate->isEmpty());
    // Barcode and notes have already been compared through the form's state. If their fields are
    // built, the text on screen must agree as well.
    if (auto* barcode = fieldNamed(page->view(), "externalLabBarcode")) {
        EXPECT_EQ(textOf(barcode), QString::fromStdString(order.pre_printed_barcode().value()));
    }
    if (auto* notes = fieldNamed(page->view(), "externalLabNotes")) {
        EXPECT_EQ(notes->textField()->text(), QString::fromStdString(order.order_notes().value()));
    }

    retype(fieldNamed(page->view(), "externalLabReason"), QStringLiteral("Schilddruese und Blutbild"));
    page->view()->save();
    ASSERT_TRUE(closes(page)) << "the dialog closes";
    const auto after = rowOnce<MedicalTreatment_MedicalCareServiceDto>(
        seed::kMedicalTreatmentTable, seed::kTreatmentBelloReferenceLab,
        [&](const auto& now) { return now.reason() == "Schilddruese und Blutbild"; });
    ASSERT_TRUE(after);
    // The laboratory data lies in external_lab_order, so any loss there would add that name to the
    // result.
    EXPECT_EQ(changed(*before, *after), std::string("reason"));
}

// Every choice field of every edit dialog, set to another option and back to the one it showed,
// keeps that first value: the save (made to go by one text change) stores only that text. The
// forms keep a choice without handing it back to the field, so each must hear of the return.
TEST_F(EditDialogs, EveryChoiceChangedAndChangedBackKeepsItsFirstValue)
{
    signIn();
    using Message = protobuf::Message;
    using Row = std::unique_ptr<Message>;
    // One dialog with all it takes to run the common loop below. Views and rows are passed as
    // their base types, so each lambda casts back to the concrete type; `open`, `markAndSave` and
    // `refill` of one entry must therefore agree on the same view, and `stored` and `holdsMark` on
    // the same message.
    struct Case
    {
        const char* dialog;
        // Gives the row already reduced to what a save must keep, and reads the store anew at each
        // call.
        std::function<Row()> stored;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> markAndSave; // one text changed, then saved
        std::string marked;                        // the row's field that text is stored in
        // Recognises the row once the save has arrived. Without the text change there would be no
        // way to tell a finished save from one still under way, since all other values should be
        // unchanged.
        std::function<bool(const Message&)> holdsMark;
        // What the user types again that a choice emptied (none: nothing).
        std::function<void(QWidget*, const Message&)> refill = {};
        // An order sent to its laboratory keeps every choice as it was sent.
        bool keepsEveryChoice = false;
    };
    // Reads a plain text field by name without knowing the message type. A name the type does not
    // have gives an empty text. GetString works on string fields only, so the animal's colour,
    // which is a wrapper message, is read through a cast instead.
    const auto text = [](const Message& m, const char* field) {
        const protobuf::FieldDescriptor* f = m.GetDescriptor()->FindFieldByName(field);
        return f ? m.GetReflection()->GetString(m, f) : std::string();
    };
    const QList<Case> cases{
        {"customer",
         reading(seed::kPatientOwnerTable, seed::kOwnerJonasWeber,
                 &withoutContactIds<PatientOwner_PatientOwnerServiceDto>),
         [this] { return openCustomer(seed::kOwnerJonasWeber); },
         [](QWidget* w) {
             auto* v = static_cast<movra::EditCustomerView*>(w);
             retype(v->addressForm()->cityField(), QStringLiteral("Bonn"));
             v->anchorDialog()->basicDialog()->activatePrimary();
         },
         "city", [&](const Message& m) { return text(m, "city") == "Bonn"; }},
        {"practice", reading(seed::kTenantTable, seed::kPracticeStadtpark, &practiceAsKept),
         [this] { return openPractice(seed::kPracticeStadtpark); },
         [](QWidget* w) {
             auto* v = static_cast<movra::EditTenantView*>(w);
             retype(v->nameForm()->line(1), QStringLiteral("Kleintiere und Exoten"));
             v->save();
         },
         "name_addition1", [&](const Message& m) { return text(m, "name_addition1") == "Kleintiere und Exoten"; }},
        {"animal", reading(seed::kAnimalTable, seed::kAnimalBello, &unchanged<Animal_PatientServiceDto>),
         [this]() -> QWidget* {
             // The route needs the owner's id, so the row is read when the dialog is opened. A
             // missing row gives null, which the loop reports.
             const auto bello = row<Animal_PatientServiceDto>(seed::kAnimalTable, seed::kAnimalBello);
             return bello ? openAnimal(*bello) : nullptr;
         },
         [](QWidget* w) {
             auto* v = static_cast<movra::EditAnimalView*>(w);
             retype(v->identificationForm()->hairColorField(), QStringLiteral("schwarz"));
             v->save();
         },
         "color",
         [](const Message& m) { return static_cast<const Animal_PatientServiceDto&>(m).color().value() == "schwarz"; }},
        {"case",
         reading(seed::kMedicalCaseTable, seed::kCaseBelloCheckUp, &unchanged<MedicalCase_MedicalCareServiceDto>),
         [this] { return openCase(); },
         [](QWidget* w) {
             auto* v = static_cast<movra::MedicalCaseEditView*>(w);
             retype(v->examinationSection()->reasonField(), QStringLiteral("Kontrolle nach Impfung"));
             v->anchorDialog()->basicDialog()->activatePrimary();
         },
         "reason", [&](const Message& m) { return text(m, "reason") == "Kontrolle nach Impfung"; }},
        {"box", reading(seed::kBoxTable, seed::kBoxStadtparkLab, &unchanged<Box_BoxServiceDto>),
         [this] { return openBox(); },
         [](QWidget* w) {
             auto* p = static_cast<movra::EditBoxPage*>(w);
             retype(p->view()->findChild<movra::BoxConfigurationSection*>()->nameField(),
                    QStringLiteral("Labor Erdgeschoss"));
             p->view()->complete();
         },
         "name", [&](const Message& m) { return text(m, "name") == "Labor Erdgeschoss"; }},
        {"lab device",
         reading(seed::kLabDeviceTable, seed::kLabDeviceHaematology, &unchanged<LabDevice_LabDeviceServiceDto>),
         [this]() -> QWidget* {
             const auto device = row<LabDevice_LabDeviceServiceDto>(seed::kLabDeviceTable, seed::kLabDeviceHaematology);
             return device ? openLabDevice(*device) : nullptr;
         },
         [](QWidget* w) {
             auto* p = static_cast<movra::AddLaboratoryDevicePage*>(w);
             retype(fieldNamed(p->view(), "labDeviceNameField"), QStringLiteral("Blutbild"));
             p->view()->save(false);
         },
         "display_name", [&](const Message& m) { return text(m, "display_name") == "Blutbild"; },
         // Another type asks for another connection: the address and ports go with it.
         [](QWidget* w, const Message& m) {
             const auto& stored = static_cast<const LabDevice_LabDeviceServiceDto&>(m);
             auto* p = static_cast<movra::AddLaboratoryDevicePage*>(w);
             // The order has to match the order of the connection fields in the widget tree:
             // device address, device port, server port. The values are then typed by index.
             const QStringList values{QString::fromStdString(stored.device_ip()), QString::number(stored.device_port()),
                                      QString::number(stored.server_port())};
             const auto fields = p->view()
                                     ->findChild<QWidget*>(QStringLiteral("labDeviceConnectionFields"))
                                     ->findChildren<movra::MovraTextFormField*>();
             // Guards the access by index. A device type with another number of connection fields
             // would otherwise get values in the wrong places.
             ASSERT_EQ(fields.size(), values.size());
             for (int i = 0; i < values.size(); ++i) {
                 // Fields that still hold a text are left alone, so a wrong value that survived
                 // the changes is not covered up by typing the right one over it.
                 if (textOf(fields[i]).isEmpty()) {
                     retype(fields[i], values[i]);
                 }
             }
         }},
        {"in-house lab order",
         reading(seed::kMedicalTreatmentTable, seed::kTreatmentBelloChemistry,
                 &unchanged<MedicalTreatment_MedicalCareServiceDto>),
         [this] { return openLabOrder(); },
         [](QWidget* w) {
             auto* p = static_cast<movra::LabProfileEditPage*>(w);
             retype(fieldNamed(p->view(), "labProfileReason"), QStringLiteral("Polydipsie, Kontrolle"));
             p->view()->saveOrUpdate();
         },
         "reason", [&](const Message& m) { return text(m, "reason") == "Polydipsie, Kontrolle"; }},
        {"reference-lab order",
         reading(seed::kMedicalTreatmentTable, seed::kTreatmentBelloReferenceLab,
                 &unchanged<MedicalTreatment_MedicalCareServiceDto>),
         [this] { return openReferenceLabOrder(); },
         [](QWidget* w) {
             auto* p = static_cast<movra::ExternalLabProfileEditPage*>(w);
             retype(fieldNamed(p->view(), "externalLabReason"), QStringLiteral("Schilddruese und Blutbild"));
             p->view()->save();
         },
         "reason",
         [&](const Message& m) { return text(m, "reason") == "Schilddruese und Blutbild"; },
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Taken before the dialog opens; everything done with the choices afterwards has to cancel
        // out against this row.
        const Row before = c.stored();
        ASSERT_TRUE(before);
        QWidget* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        QStringList skipped;
        const QStringList changed = changeEachChoiceAndBack(dialog, skipped);
        ASSERT_FALSE(HasFatalFailure());
        // For an ordinary dialog at least one choice must have been changed, or the test would
        // pass without testing anything. For the order already sent it is the reverse: the list
        // has to be empty.
        EXPECT_EQ(changed.isEmpty(), c.keepsEveryChoice)
            << "changed and changed back: " << changed.join(QStringLiteral(", ")).toStdString()
            << "; not changed: " << skipped.join(QStringLiteral(", ")).toStdString();
        if (c.refill) {
            // Comes after all choices are back at their first values and before the save, because
            // typing earlier could be undone by the next choice.
            c.refill(dialog, *before);
            ASSERT_FALSE(HasFatalFailure());
        }
        c.markAndSave(dialog);
        ASSERT_TRUE(closes(dialog)) << "the dialog closes after " << changed.join(QStringLiteral(", ")).toStdString();
        Row after;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // `after` is assigned in each attempt and keeps the last row read, so the
                // comparison below uses the one that satisfied the condition.
                after = c.stored();
                return after && c.holdsMark(*after);
            },
            20000))
            << "the save never reached the backend";
        ASSERT_TRUE(after);
        // The local list `changed` hides the fixture's method of the same name, so the method is
        // reached through `this`. A choice that did not return to its first value appears as a
        // second field name.
        EXPECT_EQ(this->changed(*before, *after), c.marked)
            << "changed and changed back: " << changed.join(QStringLiteral(", ")).toStdString()
            << "; not changed: " << skipped.join(QStringLiteral(", ")).toStdString() << "\n"
            << before->ShortDebugString() << "\n"
            << after->ShortDebugString();
    }
}

// The user's own language and design, each set to another option and back with the mouse: each
// pick is saved at once, and the store holds the first value again at the end.
TEST_F(EditDialogs, OwnSettingsChangedAndChangedBackKeepTheirFirstValues)
{
    signIn();
    // Several widgets can share an object name, for instance on pages that are hidden at the
    // moment; the first visible one is returned, or null.
    const auto shownNamed = [&](const char* name) -> QWidget* {
        for (QWidget* widget : window().findChildren<QWidget*>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    };
    auto* entry = qobject_cast<QAbstractButton*>(shownNamed("navigationSettings"));
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNamed("tenantSettingsLoaded") != nullptr; }, 20000));
    // The tab that shows the user's own settings.
    for (auto* tabs : window().findChildren<movra::MovraTabBar*>()) {
        // The tabs are tried from left to right until the language box is visible, so the test
        // does not depend on their order or titles. Each gets up to 3000 ms; a tab without the box
        // is no failure, which is why the result of the wait is discarded.
        for (int index = 0; tabs->isVisible() && index < tabs->count() && !shownNamed("languageComboBox"); ++index) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
            (void)QTest::qWaitFor([&] { return shownNamed("languageComboBox") != nullptr; }, 3000);
        }
    }
    using User = User_UserServiceDto;
    // Each field with the stored value it stands for and the value of an option in its list, as
    // the store writes it: the list follows the language shown, so options are found by value.
    const struct
    {
        const char* field;
        // Gives the stored setting as text, so that a language identifier and the number of a
        // colour scheme can be handled by the same code.
        std::function<std::string(const User&)> stored;
        // Gives the option at (group, option) in the same notation as `stored`. It casts the box
        // to the combo box type of its setting, so it must be called with the widget found under
        // `field`.
        std::function<std::string(QWidget*, int, int)> option;
    } cases[] = {
        {"languageComboBox", [](const User& u) { return u.human_user_data().system_language_id().value(); },
         [](QWidget* box, int p, int o) {
             const auto& groups =
                 static_cast<movra::MovraSimpleComboBox<QString>*>(box)->comboBox()->cubit().state().optionParents;
             return groups.value(p).options.value(o).value.toStdString();
         }},
        {"colorSchemeComboBox",
         [](const User& u) { return std::to_string(int(u.human_user_data().system_color_id())); },
         [](QWidget* box, int p, int o) {
             const auto& groups =
                 static_cast<movra::MovraSimpleComboBox<int>*>(box)->comboBox()->cubit().state().optionParents;
             // The list holds the application's own number for a colour scheme, while the store
             // holds that of the API. The option is mapped to the API's enum first, since the two
             // numberings need not agree.
             return std::to_string(
                 int(movra::UserEnumMapper::toDto(movra::SystemColor(groups.value(p).options.value(o).value))));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QWidget* box = nullptr;
        // Searched again at each use, because a new language or design can make the page build its
        // widgets anew. It also sets `box`, which optionFor() reads, so it has to be called before
        // optionFor(); passing field() as the argument takes care of that.
        const auto field = [&]() -> movra::MovraComboBoxViewBase* {
            box = nullptr;
            (void)QTest::qWaitFor([&] { return (box = shownNamed(c.field)) != nullptr; }, 20000);
            return box ? box->findChild<movra::MovraComboBoxViewBase*>() : nullptr;
        };
        // The option of the open list that stands for `value` (or the first that does not).
        const auto optionFor = [&](movra::MovraComboBoxViewBase* list, const std::string& value,
                                   bool same) -> std::optional<QPair<int, int>> {
            for (const QPair<int, int>& at : builtOptions(list)) {
                // The comparison with `same` serves both searches: with true it finds the option
                // equal to the value, with false the first one that differs.
                if ((c.option(box, at.first, at.second) == value) == same) {
                    return at;
                }
            }
            return std::nullopt;
        };
        const auto before = row<User>(seed::kUserTable, seed::kUserAdministrator);
        ASSERT_TRUE(before);
        const std::string first = c.stored(*before);
        ASSERT_NE(field(), nullptr);
        ASSERT_TRUE(openList(field()));
        const auto other = optionFor(field(), first, false);
        // Both are needed: another option to change to and the stored one to come back to.
        // Checking the latter now avoids leaving the setting changed if there is no way back.
        ASSERT_TRUE(optionFor(field(), first, true) && other) << "the stored value is offered, and another";
        ASSERT_TRUE(clickOption(field(), *other));
        // There is no save button, so the store is awaited after each pick. Going back before the
        // first save has arrived would leave open which of the two came last.
        ASSERT_TRUE(rowOnce<User>(seed::kUserTable, seed::kUserAdministrator, [&](const User& now) {
            return c.stored(now) != first;
        })) << "the other value is saved";
        settle();
        ASSERT_NE(field(), nullptr);
        ASSERT_TRUE(openList(field()));
        // The position is determined again, because the options may be sorted differently in the
        // language now shown.
        const auto again = optionFor(field(), first, true);
        ASSERT_TRUE(again) << "the stored value is offered";
        ASSERT_TRUE(clickOption(field(), *again));
        // The condition was false a moment ago, as the wait for the other value has shown, so it
        // can be met only by the second save.
        EXPECT_TRUE(rowOnce<User>(seed::kUserTable, seed::kUserAdministrator, [&](const User& now) {
            return c.stored(now) == first;
        })) << "the first value is saved again";
        settle();
    }
}

// Every optional field of every edit dialog, emptied on its own and saved, is empty in the
// backend afterwards, and nothing else changed. (The box and the lab device hold no optional
// field: each of their fields is required; the case and the in-house order hold only required
// fields besides their choices.)
TEST_F(EditDialogs, CustomerSavesEachClearedField)
{
    signIn();
    using Row = PatientOwner_PatientOwnerServiceDto;
    using View = movra::EditCustomerView;
    // A contact entry has no clear button in these cases: emptying its number or address is what
    // removes it, so the stored list must be empty and not hold an entry with an empty text.
    const QList<Clearing<View, Row>> cases{
        {"title", [](View* v) { empty(v->personalDataForm()->titleField()); },
         [](const Row& r) { return emptyText(r.title()); }},
        {"phone_numbers", [](View* v) { empty(v->contactDataForm()->phoneList()->rows().front()->numberField()); },
         [](const Row& r) { return r.phone_numbers_size() == 0; }},
        {"mail_addresses", [](View* v) { empty(v->contactDataForm()->eMailList()->rows().front()->addressField()); },
         [](const Row& r) { return r.mail_addresses_size() == 0; }},
    };
    // The view itself is the widget whose closing is awaited. The contact identifiers are removed
    // for the comparison, because in the title case both lists are still filled and their entries
    // get new ones.
    clearOneByOne<View, Row>(
        seed::kPatientOwnerTable, seed::kOwnerJonasWeber, [this] { return openCustomer(seed::kOwnerJonasWeber); },
        [](View* v) { v->anchorDialog()->basicDialog()->activatePrimary(); }, [](View* v) { return v; }, cases,
        [](Row r) { return withoutContactIds(r); });
}

// For the practice, the second name line is a plain text and not a wrapper, so empty() on the
// string is the whole check. Clearing the phone number must leave the mail address in place and
// the other way round, once the identifiers are disregarded.
TEST_F(EditDialogs, PracticeSavesEachClearedField)
{
    signIn();
    using Row = Tenant_TenantServiceDto;
    using View = movra::EditTenantView;
    const QList<Clearing<View, Row>> cases{
        {"name_addition1", [](View* v) { empty(v->nameForm()->line(1)); },
         [](const Row& r) { return r.name_addition1().empty(); }},
        {"phone_numbers", [](View* v) { empty(v->contactDataForm()->phoneList()->rows().front()->numberField()); },
         [](const Row& r) { return r.phone_numbers_size() == 0; }},
        {"mail_addresses", [](View* v) { empty(v->contactDataForm()->eMailList()->rows().front()->addressField()); },
         [](const Row& r) { return r.mail_addresses_size() == 0; }},
    };
    clearOneByOne<View, Row>(
        seed::kTenantTable, seed::kPracticeStadtpark, [this] { return openPractice(seed::kPracticeStadtpark); },
        [](View* v) { v->save(); }, [](View* v) { return v; }, cases, [](Row r) { return withoutContactIds(r); });
}

// The title lies inside human_user_data, so that is the name expected from the top-level
// comparison. The row is compared as it stands, with the default for `comparable`.
TEST_F(EditDialogs, OwnUserSavesTheClearedTitle)
{
    signIn();
    using Row = User_UserServiceDto;
    using View = movra::EditUserView;
    const QList<Clearing<View, Row>> cases{
        {"human_user_data", [](View* v) { empty(v->form()->titleField()); },
         [](const Row& r) { return emptyText(r.human_user_data().title()); }},
    };
    clearOneByOne<View, Row>(
        seed::kUserTable, seed::kUserAdministrator, [this] { return openUser({}); }, [](View* v) { v->save(); },
        [](View* v) { return v; }, cases);
}

// Covers the three ways to empty a value: deleting a text, taking back a choice, and emptying an
// entry of a list so that the entry goes away. The cases run one after the other on the same
// animal, so towards the end it has lost the values of all earlier cases, and saving it must still
// work.
TEST_F(EditDialogs, AnimalSavesEachClearedField)
{
    signIn();
    using Row = Animal_PatientServiceDto;
    using View = movra::EditAnimalView;
    const QList<Clearing<View, Row>> cases{
        {"official_name", [](View* v) { empty(v->singleAnimalForm()->officialNameField()); },
         [](const Row& r) { return emptyText(r.official_name()); }},
        {"lineage_name", [](View* v) { empty(v->singleAnimalForm()->lineageNameField()); },
         [](const Row& r) { return emptyText(r.lineage_name()); }},
        {"animal_coat_id", [](View* v) { unchoose(v->identificationForm()->coatOfHairField()); },
         [](const Row& r) { return emptyReference(r.animal_coat_id()); }},
        {"color", [](View* v) { empty(v->identificationForm()->hairColorField()); },
         [](const Row& r) { return emptyText(r.color()); }},
        {"identification_marks",
         [](View* v) { empty(v->identificationForm()->featureList()->inputs().front()->numberField()); },
         [](const Row& r) { return r.identification_marks_size() == 0; }},
        {"notes", [](View* v) { empty(v->medicalHintsForm()->notesField()); },
         [](const Row& r) { return emptyText(r.notes()); }},
        {"weights",
         [](View* v) {
             // A weight entry has two inputs. Both are emptied, so that nothing of the entry
             // remains and the save can leave it out.
             empty(v->weightForm()->rows().front()->weightField());
             empty(v->weightForm()->rows().front()->dateField());
         },
         [](const Row& r) { return r.weights_size() == 0; }},
    };
    clearOneByOne<View, Row>(
        seed::kAnimalTable, seed::kAnimalBello,
        [this]() -> View* {
            // Read for each dialog, since the row has changed with the case before. A missing row
            // gives null, which clearOneByOne() reports as a dialog that did not open.
            const auto bello = row<Row>(seed::kAnimalTable, seed::kAnimalBello);
            return bello ? openAnimal(*bello) : nullptr;
        },
        [](View* v) { v->save(); }, [](View* v) { return v; }, cases);
}

} // namespace
