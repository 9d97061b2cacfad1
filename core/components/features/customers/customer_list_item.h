#pragma once

#include <QWidget>

#include "core/components/features/customers/customer_cubits.h"
#include "core/components/features/customers/customers_navigation.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace movra {

class AnimalList;
class DisplaySizeWatcher;
class PatientOwnerDetails;

using OpenCustomerDetails = std::function<void(const PatientOwnerId& patientOwnerId)>;

// The placeholder of a customer entry: a shimmering tile with one empty action.
QWidget* customerListLoadingItem(QWidget* parent = nullptr);
// The entry of a deleted customer.
QWidget* customerListDeletedItem(QWidget* parent = nullptr);

// One animal of a customer entry: reads the animal itself and re-reads it on any change event
// of it; shows a placeholder until it is read (also when it cannot be read).
class AnimalItem : public QWidget
{
    Q_OBJECT
public:
    AnimalItem(TypedAnimalId id, const CustomersDependencies& dependencies, std::function<void()> onTap,
               QWidget* parent = nullptr);
    ~AnimalItem() override;

    // Shows another animal from now on, as an item made for it would: read anew (the read of
    // the animal shown before is dropped), the loaded line rebound in place.
    void bind(const TypedAnimalId& id, std::function<void()> onTap);

    AnimalCubit* cubit() const { return cubit_; }
    QWidget* current() const { return current_; }

private:
    void follow(const TypedAnimalId& id);
    void rebuild(const AnimalState& state);

    std::shared_ptr<const PatientRepository> patients_;
    AnimalCubit* cubit_ = nullptr;
    std::function<void()> onTap_;
    DisplaySizeWatcher* watcher_;
    QWidget* current_ = nullptr;
};

// The row of a customer's animals, in the customer's order.
class AnimalList : public QWidget
{
    Q_OBJECT
public:
    // Built for `size`, the display size of the window the list is going to join (it may be
    // made before it joins one).
    AnimalList(PatientOwnerPtr patientOwner, const CustomersDependencies& dependencies,
               std::function<void(const TypedAnimalId&)> onOpen, DisplaySize size, QWidget* parent = nullptr);

    static double itemWidthFor(DisplaySize size);

    // Shows another customer's animals from now on, rebinding the items it shows.
    void bind(PatientOwnerPtr patientOwner);

private:
    void rebuild(DisplaySize size);
    std::function<void()> tapOn(const TypedAnimalId& id) const;

    PatientOwnerPtr patientOwner_;
    QList<TypedAnimalId> ids_;
    CustomersDependencies dependencies_;
    std::function<void(const TypedAnimalId&)> onOpen_;
    DisplaySizeWatcher* watcher_;
    DisplaySize builtFor_;
    QWidget* current_ = nullptr;
};

// The loaded customer entry: the customer's details beside (large displays) or above the
// animals, and the "Add animal" action.
class CustomerListLoadedItem : public QWidget
{
    Q_OBJECT
public:
    CustomerListLoadedItem(PatientOwnerPtr patientOwner, const CustomersDependencies& dependencies,
                           const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                           QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    const PatientOwnerPtr& patientOwner() const { return patientOwner_; }

    // Shows another customer from now on, as an entry made for them would; the widgets stay
    // where the layout for the display size allows it.
    void bind(PatientOwnerPtr patientOwner);

private:
    void rebuild(DisplaySize size);

    PatientOwnerPtr patientOwner_;
    CustomersDependencies dependencies_;
    CustomersNavigation navigation_;
    OpenCustomerDetails openDetails_;
    DisplaySizeWatcher* watcher_;
    QWidget* content_ = nullptr;
    DisplaySize builtFor_ = DisplaySize::large;
    PatientOwnerDetails* details_ = nullptr;
    AnimalList* animals_ = nullptr;
};

// Shows the tile of the entry's state and hands the customer's change events to its holder.
class CustomerListItemView : public QWidget
{
    Q_OBJECT
public:
    CustomerListItemView(CustomerCubit* cubit, const CustomersDependencies& dependencies,
                         const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                         QWidget* parent = nullptr);

    QWidget* current() const { return current_; }

    // Follows another holder from now on (the entry rebound to another customer).
    void follow(CustomerCubit* cubit);

private:
    void rebuild(const CustomerState& state);

    CustomerCubit* cubit_ = nullptr;
    // The loaded tile put aside while the customer is read anew.
    QPointer<CustomerListLoadedItem> spare_;
    CustomersDependencies dependencies_;
    CustomersNavigation navigation_;
    OpenCustomerDetails openDetails_;
    QWidget* current_ = nullptr;
};

// One entry of the customer list: owns the holder of its customer and starts the read.
class CustomerListItem : public QWidget
{
    Q_OBJECT
public:
    CustomerListItem(PatientOwnerId patientOwnerId, const CustomersDependencies& dependencies,
                     const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                     QWidget* parent = nullptr);
    ~CustomerListItem() override;

    // Shows another customer from now on, as an entry made for them would: a holder of its own
    // reads them (the read of the customer shown before is dropped) and the shown tile is
    // rebound in place where it can be. A list reuses entries it gives up this way.
    void bind(const PatientOwnerId& patientOwnerId);

    CustomerCubit* cubit() const { return cubit_; }
    CustomerListItemView* view() const { return view_; }

private:
    std::shared_ptr<const PatientOwnerRepository> patientOwners_;
    CustomerCubit* cubit_;
    CustomerListItemView* view_;
};

} // namespace movra
