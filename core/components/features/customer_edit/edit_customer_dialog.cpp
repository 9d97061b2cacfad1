/*
 * Lets the user create or edit a customer and hands the outcome back to whoever opened the dialog.
 * EditCustomerPage fills in missing repositories, creates the cubit and starts the load;
 * EditCustomerView shows the cubit's state as an error box, a progress display or the anchor
 * dialog. Edits run from the form widgets through callbacks into the cubit. State changes come
 * back by two ways: rebuild() replaces the whole content when type, loading or error changes, and
 * follow() updates widgets that stay. After a save the route is popped, and on the opening side
 * EditCustomerDialog::push() turns the popped value into a typed result.
 */
#include "core/components/features/customer_edit/edit_customer_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/bloc/state_binding.h"
#include "core/components/failure_alert/failure_alert.h"
#include "core/components/features/customer_edit/edit_customer_form_cubit.h"
#include "core/components/forms/address/address_form.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/components/forms/personal_data/customer_name_form.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/components/forms/section/rebuilt_section.h"
#include "core/components/forms/section/replaced_content.h"
#include "core/design/choice/movra_segmented_control.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/focus/focus_path.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kCreateGlyph = 0xE04A;
constexpr IconGlyph kEditGlyph = 0xE058;

} // namespace

// The options carry the enum values as integers, because the control reports its choice as a
// QVariant that has to be mapped back to the type.
CustomerTypeSwitch::CustomerTypeSwitch(CustomerTypeEntity type, std::function<void(CustomerTypeEntity)> onChanged,
                                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customerTypeSwitch"));
    MovraFormFieldOptions options;
    MovraFormFieldOption person;
    person.label = L10n::current().customer_type_person();
    person.value = static_cast<int>(CustomerTypeEntity::person);
    MovraFormFieldOption company;
    company.label = L10n::current().customer_type_company();
    company.value = static_cast<int>(CustomerTypeEntity::company);
    options << person << company;
    m_control = new MovraSegmentedControlFormField(
        options, static_cast<int>(type),
        [onChanged = std::move(onChanged)](const QVariant& value) {
            // An invalid value means there is no choice to report, so the callback stays silent. A
            // valid value other than the company's number is taken as person.
            if (onChanged && value.isValid()) {
                onChanged(value.toInt() == static_cast<int>(CustomerTypeEntity::company) ? CustomerTypeEntity::company
                                                                                         : CustomerTypeEntity::person);
            }
        },
        this);
    // The left alignment keeps the control at its own width; without it the layout would stretch
    // it across the section.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control, 0, Qt::AlignLeft);
}

// The cubit is held by reference and is not owned by the view; in this dialog the page creates
// both.
EditCustomerView::EditCustomerView(EditCustomerFormCubit& cubit, bool hasSecondaryAction, EditCustomerActions actions,
                                   QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_hasSecondaryAction(hasSecondaryAction)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("editCustomerView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Swapping the content is limited to these three changes. If a changed name or street also led
    // to rebuild(), the field being typed in would be replaced at each keystroke.
    buildFrom<EditCustomerFormState>(
        m_cubit, this, [this](const EditCustomerFormState&) { rebuild(); },
        [](const EditCustomerFormState& previous, const EditCustomerFormState& current) {
            return previous.customerType != current.customerType || previous.isLoading != current.isLoading ||
                   !sameFailure(previous.error, current.error);
        });
    // No condition is given here: follow() gets the changes that rebuild() handles as well and
    // sorts them out itself.
    listenTo<EditCustomerFormState>(m_cubit, this,
                                    [this](const EditCustomerFormState& previous,
                                           const EditCustomerFormState& current) { follow(previous, current); });
}

void EditCustomerView::rebuild()
{
    // Person or company chosen by keyboard builds the dialog anew: the keyboard stays on the
    // switch in the new one.
    const KeepFocusAcrossRebuild keep(this);
    // The old content is retired before its successor is built, and the pointers are cleared by
    // hand because a QPointer becomes null only when its widget is destroyed. A null m_anchor is
    // also how follow() and saveCustomer() know that no dialog is up, so it must not keep pointing
    // at a retired one.
    retireContent(this, m_current);
    m_anchor = nullptr;
    m_typeSwitch = nullptr;
    m_personal = nullptr;
    m_companyName = nullptr;
    m_addressSection = nullptr;
    m_address = nullptr;
    m_contact = nullptr;

    const EditCustomerFormState& state = m_cubit.state();
    QWidget* next = nullptr;
    // The error is tested before the loading flag because both can be set at once: when reading
    // the tenant fails, readForm() records the error while isLoading is still true, and the box
    // has to win over the progress display.
    if (state.error) {
        QPointer<EditCustomerView> self(this);
        auto* box = new MovraMessageBox(
            L10n::current().common_error(), failureText(state.error), MessageBoxStyle::error,
            MovraBottomButtonBarAction(dialog_texts::close(),
                                       [self] {
                                           // The route is looked up at the click, not when the box
                                           // is built, and the view may be gone by then. The pop
                                           // carries no value, so the opener gets no result.
                                           if (DialogRoute* route = self ? DialogRoute::of(self) : nullptr) {
                                               route->pop();
                                           }
                                       }),
            std::nullopt, std::nullopt, this);
        box->setObjectName(QStringLiteral("editCustomerErrorBox"));
        next = box;
    } else if (state.isLoading) {
        // A running save shows this too, since saveOrUpdateCustomer() sets isLoading. The dialog
        // is therefore discarded during a save and built again from the state afterwards, which is
        // why user input has to reach the cubit to survive.
        next = loadingContent(this, QStringLiteral("editCustomerProgress"));
    } else {
        next = buildDialog();
    }
    showContent(this, m_current, next);
}

// Puts together the sections as builder functions that receive their parent from the dialog. The
// builders read the cubit's state when they run instead of capturing a copy here, and they store
// the widget they create in the member through which follow() updates it.
QWidget* EditCustomerView::buildDialog()
{
    const auto& texts = L10n::current();
    const EditCustomerFormState& state = m_cubit.state();
    const bool isCompany = state.customerType == CustomerTypeEntity::company;
    const bool creating = m_cubit.isCreating();
    // Two guards for two kinds of callback: the buttons need the view, the form fields need just
    // the cubit. Either object may be gone when a callback arrives.
    QPointer<EditCustomerView> self(this);
    QPointer<EditCustomerFormCubit> cubit(&m_cubit);

    QList<MovraDialogOption> options;
    options << MovraDialogOption{QString(),
                                 [this, self, cubit](QWidget* parent) -> QWidget* {
                                     m_typeSwitch = new CustomerTypeSwitch(
                                         m_cubit.state().customerType,
                                         [cubit](CustomerTypeEntity type) {
                                             // Deferred: the switch is rebuilt by the change it reports.
                                             QTimer::singleShot(0, cubit, [cubit, type] {
                                                 // Compared once more on delivery, because the state
                                                 // may have changed since the click. Choosing the
                                                 // type that is already set ends here; otherwise it
                                                 // would put the whole dialog through a needless
                                                 // loading emission and rebuild.
                                                 if (cubit && cubit->state().customerType != type) {
                                                     cubit->changeCustomerType(type);
                                                 }
                                             });
                                         },
                                         parent);
                                     return m_typeSwitch;
                                 },
                                 {}};

    // Person and company share this section and the state fields behind it; a company merely gets
    // the title for its contact person. Names typed before a change of type are therefore still
    // there afterwards.
    options << MovraDialogOption{isCompany ? texts.create_customer_view_anchor_title_contact_person()
                                           : texts.create_customer_view_anchor_title_personal_data(),
                                 [this, cubit](QWidget* parent) -> QWidget* {
                                     const auto& l = L10n::current();
                                     const EditCustomerFormState& s = m_cubit.state();
                                     PersonalDataFormParams p;
                                     p.salutationLabel = l.personal_data_form_salutation();
                                     p.titleLabel = l.personal_data_form_title();
                                     p.firstNameLabel = l.personal_data_form_first_name();
                                     p.lastNameLabel = l.personal_data_form_last_name();
                                     p.eMailLabel = l.personal_data_form_email();
                                     // The form has no empty optional, so a missing salutation is
                                     // shown as unspecified.
                                     // EditCustomerFormCubit::changeSalutation() maps it back, and
                                     // the two have to stay in step.
                                     p.selectedSalutation = s.salutation.value_or(Salutation::unspecified);
                                     p.title = s.title;
                                     p.firstName = s.firstName;
                                     p.lastName = s.lastName;
                                     p.onSalutationChanged = forwardTo(cubit, &EditCustomerFormCubit::changeSalutation);
                                     p.onTitleChanged = forwardTo(cubit, &EditCustomerFormCubit::changeTitle);
                                     p.onFirstNameChanged = forwardTo(cubit, &EditCustomerFormCubit::changeFirstName);
                                     p.onLastNameChanged = forwardTo(cubit, &EditCustomerFormCubit::changeLastName);
                                     m_personal = new PersonalDataForm(std::move(p), parent);
                                     m_personal->setObjectName(QStringLiteral("customerPersonalDataForm"));
                                     return m_personal;
                                 },
                                 {}};

    // The three company name lines live in addressLine1 to addressLine3 of the state and are saved
    // as the company name and its two additions. For a person this section is left out and
    // m_companyName stays null, which follow() checks.
    if (isCompany) {
        options << MovraDialogOption{
            texts.create_customer_view_anchor_title_company_address(),
            [this, cubit](QWidget* parent) -> QWidget* {
                const auto& l = L10n::current();
                const EditCustomerFormState& s = m_cubit.state();
                m_companyName =
                    new CustomerNameForm(NameLine{l.company_address_form_company_name(), s.addressLine1,
                                                  forwardTo(cubit, &EditCustomerFormCubit::changeAddress1)},
                                         NameLine{l.company_address_form_company_name_suffix(), s.addressLine2,
                                                  forwardTo(cubit, &EditCustomerFormCubit::changeAddress2)},
                                         NameLine{l.surgery_address_form_company_second_name_suffix(), s.addressLine3,
                                                  forwardTo(cubit, &EditCustomerFormCubit::changeAddress3)},
                                         parent);
                m_companyName->setObjectName(QStringLiteral("customerCompanyNameForm"));
                return m_companyName;
            },
            {}};
    }

    options << MovraDialogOption{isCompany ? texts.create_customer_view_anchor_title_address_company()
                                           : texts.create_customer_view_anchor_title_address(),
                                 [this](QWidget* parent) -> QWidget* {
                                     // The address form sits in a section of its own so that a
                                     // change of country can rebuild it alone, leaving the other
                                     // sections and what is being typed there untouched.
                                     m_addressSection = new RebuiltSection(
                                         [this](QWidget* host) -> QWidget* {
                                             // The cast holds because buildAddressForm() creates
                                             // an AddressForm on its one path. If it ever returns
                                             // another widget, such as a wrapper, this line has to
                                             // change with it.
                                             m_address = static_cast<AddressForm*>(buildAddressForm(host));
                                             return m_address;
                                         },
                                         parent);
                                     m_addressSection->setObjectName(QStringLiteral("customerAddressSection"));
                                     return m_addressSection;
                                 },
                                 {}};

    options << MovraDialogOption{texts.create_customer_view_anchor_title_contact_data(),
                                 [this, cubit](QWidget* parent) -> QWidget* {
                                     const EditCustomerFormState& s = m_cubit.state();
                                     // Phone and mail rows are handed over when the form is built
                                     // and are not written back by follow(). The cubit drops empty
                                     // entries, so writing its lists back would remove a blank row
                                     // the user has just added and not yet filled.
                                     ContactDataFormParams p = editContactDataFormParams(
                                         this, s.country, s.countries, s.emailAddresses, s.phoneNumbers);
                                     p.phonePreselection = PreselectPhoneNumberType::privateMobile;
                                     p.eMailPreselection = PreselectEmailType::privateType;
                                     p.onPhoneNumbersChanged =
                                         forwardTo(cubit, &EditCustomerFormCubit::changePhoneNumbers);
                                     p.onEMailsChanged = forwardTo(cubit, &EditCustomerFormCubit::changeEmailAddresses);
                                     m_contact = new ContactDataForm(std::move(p), parent);
                                     m_contact->setObjectName(QStringLiteral("customerContactDataForm"));
                                     return m_contact;
                                 },
                                 {}};

    MovraAnchorDialogOptions o;
    o.title = creating ? texts.create_customer_view_title() : texts.tooltip_edit_patient_owner();
    o.icon = creating ? kCreateGlyph : kEditGlyph;
    o.groups = {MovraDialogOptionGroup<MovraDialogOption>{std::nullopt, options}};
    // Asked when the dialog needs the answer, not fixed at build time. Without a cubit there is
    // nothing left to lose, so the answer is no.
    o.hasDataChanged = [cubit] { return cubit && cubit->hasDataChanged(); };
    // A new customer is saved by the primary button with the wish to add an animal and by the
    // optional secondary button without it. When an existing customer is edited,
    // m_hasSecondaryAction plays no part and the single button saves without adding an animal.
    if (creating) {
        o.primaryAction = MovraBottomButtonBarAction(texts.customers_customer_list_item_action_add_animal(), [self] {
            if (self) {
                self->saveCustomer(true);
            }
        });
        if (m_hasSecondaryAction) {
            o.secondaryAction =
                MovraBottomButtonBarAction(texts.box_add_labor_device_dialog_anchor_primary_action(), [self] {
                    if (self) {
                        self->saveCustomer(false);
                    }
                });
        }
    } else {
        o.primaryAction =
            MovraBottomButtonBarAction(texts.internal_lab_profile_edit_view_primary_action_edit(), [self] {
                if (self) {
                    self->saveCustomer(false);
                }
            });
    }
    auto* dialog = new MovraAnchorDialog(std::move(o), this);
    dialog->setObjectName(QStringLiteral("editCustomerDialog"));
    m_anchor = dialog;
    return dialog;
}

// Runs when the section is first built and again for each rebuild of the address form, so its
// values come fresh from the state. Text still waiting in the old form would be lost, but the
// callbacks below have already passed it to the cubit.
QWidget* EditCustomerView::buildAddressForm(QWidget* parent)
{
    const EditCustomerFormState& s = m_cubit.state();
    QPointer<EditCustomerFormCubit> cubit(&m_cubit);
    AddressFormParams p = editAddressFormParams(s.countries, s.country, s.countryState);
    p.streetAndNumber = s.streetAndNumber;
    p.postalCode = s.zipCode;
    p.city = s.city;
    p.onStreetAndNumberChanged = forwardTo(cubit, &EditCustomerFormCubit::changeStreetAndNumber);
    p.onPostalCodeChanged = forwardTo(cubit, &EditCustomerFormCubit::changeZipCode);
    p.onCityChanged = forwardTo(cubit, &EditCustomerFormCubit::changeCity);
    p.onCountryChanged = [cubit](const std::optional<LocalizedCountry>& chosen) {
        if (cubit) {
            // No choice keeps the current country, but its state is cleared all the same.
            const EditCustomerFormState& now = cubit->state();
            cubit->changeCountry(chosenCountry(chosen, now.countries, now.country));
        }
    };
    // The chosen state is resolved against the country the cubit holds now, not the one from when
    // the form was built, as the country may have changed in between.
    p.onStateChanged = [cubit](const std::optional<LocalizedCountryState>& chosen) {
        if (cubit) {
            cubit->changeState(chosenCountryState(chosen, cubit->state().country));
        }
    };
    auto* form = new AddressForm(std::move(p), parent);
    form->setObjectName(QStringLiteral("customerAddressForm"));
    return form;
}

// The call arrives through the event queue, and by then the dialog may have given way to the
// progress display or the error box. The section pointer is null in that case and nothing is done.
void EditCustomerView::rebuildAddressForm()
{
    if (m_addressSection) {
        m_addressSection->rebuild();
    }
}

// Brings state changes into the widgets that are already on screen. A widget that the current
// dialog does not have is skipped by its null pointer.
void EditCustomerView::follow(const EditCustomerFormState& previous, const EditCustomerFormState& current)
{
    if (!m_anchor || current.isLoading || previous.isLoading) {
        return; // a fresh dialog is built from the state
    }
    // What the user types here also comes back as a state change, carrying the text the field
    // already shows. The comparison keeps changes elsewhere, such as a new city, from rewriting
    // these fields. The second and the last argument of setValues() are fixed and do not come from
    // the state.
    if (m_personal && (previous.salutation != current.salutation || previous.title != current.title ||
                       previous.firstName != current.firstName || previous.lastName != current.lastName)) {
        m_personal->setValues(current.salutation.value_or(Salutation::unspecified), MovraTenantUserType::unspecified,
                              current.title, current.firstName, current.lastName, QString());
    }
    if (m_companyName &&
        (previous.addressLine1 != current.addressLine1 || previous.addressLine2 != current.addressLine2 ||
         previous.addressLine3 != current.addressLine3)) {
        m_companyName->setValues(current.addressLine1, current.addressLine2, current.addressLine3);
    }
    // Not compared first: the three values are handed over on each change that gets this far, even
    // if only a name was edited.
    if (m_address) {
        m_address->showValues(current.streetAndNumber, current.zipCode, current.city);
    }
    if (!(previous.country == current.country) || previous.countries != current.countries) {
        // The address form lists the states of the country it was built for; it is rebuilt
        // after the choice that caused this change has returned.
        QPointer<EditCustomerView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) {
                    self->rebuildAddressForm();
                }
            },
            Qt::QueuedConnection);
        // This can happen at once, unlike the rebuild above: setCountries() updates the contact
        // form in place, and the country choice that led here belongs to the address form.
        if (m_contact) {
            m_contact->setCountries(current.country, current.countries);
        }
    }
}

// Runs in two halves: the checks and the call to the cubit now, the outcome in a later event. In
// between the dialog is replaced by the progress display and built again.
void EditCustomerView::saveCustomer(bool shouldCreateAnimal)
{
    // The order matters: validateForm() needs the dialog, so it comes after the check of m_anchor.
    // A second click during a save is turned away by the first two tests before anything is
    // validated.
    if (m_saving || m_cubit.state().isLoading || !m_anchor || !validateForm(m_anchor)) {
        return;
    }
    // Set before the cubit is called, because the coroutine starts at once and its loading
    // emission reaches rebuild() inside that call. The flag stays up until the outcome is handled,
    // so the dialog built again in the meantime cannot start a second save.
    m_saving = true;
    const bool creating = m_cubit.isCreating();
    QPointer<EditCustomerView> self(this);
    m_cubit.saveOrUpdateCustomer().then([self, creating, shouldCreateAnimal](const Result<PatientOwnerId>& result) {
        // Handled once the loading overlay has given way to the dialog again.
        QTimer::singleShot(0, self, [self, creating, shouldCreateAnimal, result] {
            if (!self) {
                return;
            }
            // Cleared ahead of the branches below, so that the user can try again after a failure.
            self->m_saving = false;
            // The dialog stays open with the values from the state, and the message appears over
            // it. Nothing is popped, so the opener goes on waiting.
            if (result.isFailure()) {
                showMovraErrorMessageBox(self, *result.failure());
                return;
            }
            DialogRoute* route = DialogRoute::of(self);
            // An update closes without a value, and push() then completes with nothing, the same
            // as when the dialog is dismissed.
            if (!creating) {
                if (route) {
                    route->pop();
                }
                return;
            }
            const EditCustomerDialogResult outcome{result.data(), shouldCreateAnimal};
            // Copied out of the view because popping the route may destroy it. From the pop
            // onwards only local values are used, and neither self nor m_actions may be touched.
            const auto openAnimalDialog = self->m_actions.openAnimalDialog;
            // Without the secondary action the caller goes on to the animal (see EditCustomerActions).
            const bool opensAnimalDialog = shouldCreateAnimal && self->m_hasSecondaryAction && openAnimalDialog;
            // The route is closed before the animal dialog opens, so that the result is on its way
            // to the opener first. Without a route the result goes nowhere, but the animal dialog
            // can still open.
            if (route) {
                route->pop(QVariant::fromValue(outcome));
            }
            if (opensAnimalDialog) {
                openAnimalDialog(outcome.patientOwnerId);
            }
        });
    });
}

// Sets up in a fixed order: dependencies, cubit, provider, view, load. Dependencies passed in win
// over provided ones, so a caller can replace a single repository and leave the others to the
// lookup.
EditCustomerPage::EditCustomerPage(std::optional<PatientOwnerId> patientOwnerId, bool hasSecondaryAction,
                                   EditCustomerActions actions, EditCustomerDependencies dependencies, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editCustomerPage"));
    if (!dependencies.countries) {
        dependencies.countries = borrowProvided<CountryRepository>(parent);
    }
    if (!dependencies.patientOwners) {
        dependencies.patientOwners = borrowProvided<PatientOwnerRepository>(parent);
    }
    if (!dependencies.tenants) {
        dependencies.tenants = borrowProvided<TenantRepository>(parent);
    }
    if (!dependencies.defaultCountry) {
        // Without a parent there is nowhere to look for settings, and the cubit then starts with
        // an empty country. That country is only a starting point: the load replaces it when the
        // practice's country is found in the list.
        if (SettingsCubit* settings = parent ? findProvided<SettingsCubit>(parent) : nullptr) {
            dependencies.defaultCountry = settings->state().defaultCountry;
        }
    }
    m_cubit = new EditCustomerFormCubit(
        std::move(dependencies.countries), std::move(dependencies.patientOwners), std::move(dependencies.tenants),
        dependencies.defaultCountry.value_or(CountryEntity{}), std::move(patientOwnerId), this);
    // Provided before the view is created, so that widgets built below the page can already find
    // the cubit.
    ProviderScope::of(this)->provide<EditCustomerFormCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new EditCustomerView(*m_cubit, hasSecondaryAction, std::move(actions), this);
    layout->addWidget(m_view);
    // Started last, when the view is already subscribed and can show the steps of the load as they
    // arrive.
    m_cubit->start(m_cubit->initialize());
}

// The cubit is a child of the page and is deleted by the base class after this body, so it still
// exists here and can be closed first.
EditCustomerPage::~EditCustomerPage()
{
    m_cubit->close();
}

// Whether a value was given decides, not the value itself: leaving it out passes true, and the
// false from addOwner() passes false.
EditCustomerDialog::Query EditCustomerDialog::query(const std::optional<PatientOwnerId>& patientOwnerId,
                                                    std::optional<bool> hasSecondaryAction)
{
    // Callers give the second action only to turn it off.
    return routes::EditCustomerArguments{patientOwnerId, !hasSecondaryAction.has_value()}.query();
}

// The arguments are taken by value because a coroutine outlives the call that started it;
// references to the caller's objects could dangle once it is suspended.
QCoro::Task<std::optional<EditCustomerDialogResult>> EditCustomerDialog::push(
    Presenter presenter, std::optional<PatientOwnerId> patientOwnerId, std::optional<bool> hasSecondaryAction)
{
    if (!presenter) {
        co_return std::nullopt;
    }
    // The route name and the query are kept as locals, hence in the coroutine frame, since the
    // presenter takes them by reference and may still read them while the dialog is open.
    const QString name = QString::fromLatin1(kRouteName);
    const Query items = query(patientOwnerId, hasSecondaryAction);
    QCoro::Task<QVariant> pending = presenter(name, items);
    const QVariant result = co_await std::move(pending);
    co_return resultFrom(result);
}

// Passes no customer, which means create, and false to drop the secondary action. The
// shouldCreateAnimal flag in the result is ignored, because this caller goes on to the animal in
// any case.
QCoro::Task<std::optional<PatientOwnerId>> EditCustomerDialog::addOwner(Presenter presenter)
{
    QCoro::Task<std::optional<EditCustomerDialogResult>> pushed = push(std::move(presenter), std::nullopt, false);
    const std::optional<EditCustomerDialogResult> created = co_await std::move(pushed);
    std::optional<PatientOwnerId> owner;
    if (created) {
        owner = created->patientOwnerId;
    }
    co_return owner;
}

// Accepts any popped value: an invalid one, as after an update, or one of another type gives no
// result instead of a default customer id.
std::optional<EditCustomerDialogResult> EditCustomerDialog::resultFrom(const QVariant& result)
{
    if (!result.isValid() || !result.canConvert<EditCustomerDialogResult>()) {
        return std::nullopt;
    }
    return result.value<EditCustomerDialogResult>();
}

// The dependencies are left empty, so the page looks them up from the given parent, which
// therefore has to sit below their providers.
QWidget* EditCustomerDialog::build(QWidget* parent, std::optional<PatientOwnerId> patientOwnerId,
                                   bool hasSecondaryAction, EditCustomerActions actions)
{
    return new EditCustomerPage(std::move(patientOwnerId), hasSecondaryAction, std::move(actions), {}, parent);
}

// Null while the progress display or the error box is showing. The same holds for the section
// getters below.
MovraAnchorDialog* EditCustomerView::anchorDialog() const
{
    return m_anchor;
}

CustomerTypeSwitch* EditCustomerView::typeSwitch() const
{
    return m_typeSwitch;
}

PersonalDataForm* EditCustomerView::personalDataForm() const
{
    return m_personal;
}

// Also null for a person, whose dialog has no company section.
CustomerNameForm* EditCustomerView::customerNameForm() const
{
    return m_companyName;
}

// Ask again after a change of country instead of keeping the pointer: the form is then replaced by
// a new one.
AddressForm* EditCustomerView::addressForm() const
{
    return m_address;
}

ContactDataForm* EditCustomerView::contactDataForm() const
{
    return m_contact;
}

} // namespace movra
