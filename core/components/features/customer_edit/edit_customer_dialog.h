#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "core/repositories/reference_data/domain/reference_entities.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class AddressForm;
class ContactDataForm;
class CountryRepository;
class CustomerNameForm;
class RebuiltSection;
class EditCustomerFormCubit;
class MovraAnchorDialog;
class MovraSegmentedControlFormField;
class PatientOwnerRepository;
class PersonalDataForm;
class TenantRepository;
struct EditCustomerFormState;

// What the dialog hands back after a new customer was saved.
struct EditCustomerDialogResult
{
    PatientOwnerId patientOwnerId;
    bool shouldCreateAnimal = false;

    bool operator==(const EditCustomerDialogResult&) const = default;
};

// What the dialog needs from the application.
struct EditCustomerActions
{
    // Opens the animal dialog for a customer just created with "Add animal" (not waited for).
    // Only a dialog that offers its secondary action opens it: without it, the dialog belongs to
    // a caller that goes on to the animal itself because it needs the animal created (the patient
    // combo box), and two animal dialogs would let the user create the animal twice.
    std::function<void(const PatientOwnerId& patientOwnerId)> openAnimalDialog;
};

// The repositories and the default country; whatever is missing is taken from what is
// provided above the page (the default country from the settings).
struct EditCustomerDependencies
{
    std::shared_ptr<CountryRepository> countries;
    std::shared_ptr<PatientOwnerRepository> patientOwners;
    std::shared_ptr<TenantRepository> tenants;
    std::optional<CountryEntity> defaultCountry;
};

// Person or company.
class CustomerTypeSwitch : public QWidget
{
    Q_OBJECT
public:
    CustomerTypeSwitch(CustomerTypeEntity type, std::function<void(CustomerTypeEntity)> onChanged,
                       QWidget* parent = nullptr);
    MovraSegmentedControlFormField* control() const { return m_control; }

private:
    MovraSegmentedControlFormField* m_control;
};

// Rebuilds from the state: the error box after a failed load, the progress overlay while
// loading or saving, else the anchor dialog with the sections of the customer's type.
class EditCustomerView : public QWidget
{
    Q_OBJECT
public:
    EditCustomerView(EditCustomerFormCubit& cubit, bool hasSecondaryAction, EditCustomerActions actions,
                     QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }
    MovraAnchorDialog* anchorDialog() const;
    CustomerTypeSwitch* typeSwitch() const;
    PersonalDataForm* personalDataForm() const;
    CustomerNameForm* customerNameForm() const;
    AddressForm* addressForm() const;
    ContactDataForm* contactDataForm() const;

    // Validates, saves, then closes (with the result after a create) or shows the failure.
    void saveCustomer(bool shouldCreateAnimal);

private:
    void rebuild();
    QWidget* buildDialog();
    QWidget* buildAddressForm(QWidget* parent);
    void rebuildAddressForm();
    void follow(const EditCustomerFormState& previous, const EditCustomerFormState& current);

    EditCustomerFormCubit& m_cubit;
    bool m_hasSecondaryAction;
    EditCustomerActions m_actions;
    QWidget* m_current = nullptr;
    QPointer<MovraAnchorDialog> m_anchor;
    QPointer<CustomerTypeSwitch> m_typeSwitch;
    QPointer<PersonalDataForm> m_personal;
    QPointer<CustomerNameForm> m_companyName;
    QPointer<RebuiltSection> m_addressSection;
    QPointer<AddressForm> m_address;
    QPointer<ContactDataForm> m_contact;
    bool m_saving = false;
};

// The dialog page: owns the state holder and starts loading.
class EditCustomerPage : public QWidget
{
    Q_OBJECT
public:
    EditCustomerPage(std::optional<PatientOwnerId> patientOwnerId, bool hasSecondaryAction, EditCustomerActions actions,
                     EditCustomerDependencies dependencies = {}, QWidget* parent = nullptr);
    ~EditCustomerPage() override;

    EditCustomerFormCubit* cubit() const { return m_cubit; }
    EditCustomerView* view() const { return m_view; }

private:
    EditCustomerFormCubit* m_cubit = nullptr;
    EditCustomerView* m_view = nullptr;
};

class EditCustomerDialog
{
public:
    static constexpr const char* kRouteName = routes::EditCustomerArguments::kRouteName;
    using Query = QList<QPair<QString, QString>>;
    // Pushes a dialog route by name and completes with its result when it has closed.
    using Presenter = std::function<QCoro::Task<QVariant>(const QString& routeName, const Query& query)>;

    // The route's query: the customer to edit (none: create), and the switch that drops
    // "Save and close" (callers only ever turn it off).
    static Query query(const std::optional<PatientOwnerId>& patientOwnerId,
                       std::optional<bool> hasSecondaryAction = std::nullopt);
    // The result after a create; nothing after an update or when the dialog was closed.
    static QCoro::Task<std::optional<EditCustomerDialogResult>> push(
        Presenter presenter, std::optional<PatientOwnerId> patientOwnerId,
        std::optional<bool> hasSecondaryAction = std::nullopt);
    // Adds a customer for a caller that then adds the animal itself: the dialog without its
    // secondary action, which opens no animal dialog of its own. The new customer, if any.
    static QCoro::Task<std::optional<PatientOwnerId>> addOwner(Presenter presenter);
    static std::optional<EditCustomerDialogResult> resultFrom(const QVariant& result);
    static QWidget* build(QWidget* parent, std::optional<PatientOwnerId> patientOwnerId, bool hasSecondaryAction,
                          EditCustomerActions actions);
};

} // namespace movra

Q_DECLARE_METATYPE(movra::EditCustomerDialogResult)
