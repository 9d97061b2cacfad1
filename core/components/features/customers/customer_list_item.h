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

    AnimalCubit* cubit() const { return m_cubit; }
    QWidget* current() const { return m_current; }

private:
    void follow(const TypedAnimalId& id);
    void rebuild(const AnimalState& state);

    std::shared_ptr<const PatientRepository> m_patients;
    AnimalCubit* m_cubit = nullptr;
    std::function<void()> m_onTap;
    DisplaySizeWatcher* m_watcher;
    QWidget* m_current = nullptr;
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

    PatientOwnerPtr m_patientOwner;
    QList<TypedAnimalId> m_ids;
    CustomersDependencies m_dependencies;
    std::function<void(const TypedAnimalId&)> m_onOpen;
    DisplaySizeWatcher* m_watcher;
    DisplaySize m_builtFor;
    QWidget* m_current = nullptr;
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

    QWidget* content() const { return m_content; }
    const PatientOwnerPtr& patientOwner() const { return m_patientOwner; }

    // Shows another customer from now on, as an entry made for them would; the widgets stay
    // where the layout for the display size allows it.
    void bind(PatientOwnerPtr patientOwner);

private:
    void rebuild(DisplaySize size);

    PatientOwnerPtr m_patientOwner;
    CustomersDependencies m_dependencies;
    CustomersNavigation m_navigation;
    OpenCustomerDetails m_openDetails;
    DisplaySizeWatcher* m_watcher;
    QWidget* m_content = nullptr;
    DisplaySize m_builtFor = DisplaySize::large;
    PatientOwnerDetails* m_details = nullptr;
    AnimalList* m_animals = nullptr;
};

// Shows the tile of the entry's state and hands the customer's change events to its holder.
class CustomerListItemView : public QWidget
{
    Q_OBJECT
public:
    CustomerListItemView(CustomerCubit* cubit, const CustomersDependencies& dependencies,
                         const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                         QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }

    // Follows another holder from now on (the entry rebound to another customer).
    void follow(CustomerCubit* cubit);

private:
    void rebuild(const CustomerState& state);

    CustomerCubit* m_cubit = nullptr;
    // The loaded tile put aside while the customer is read anew.
    QPointer<CustomerListLoadedItem> m_spare;
    CustomersDependencies m_dependencies;
    CustomersNavigation m_navigation;
    OpenCustomerDetails m_openDetails;
    QWidget* m_current = nullptr;
};

// One entry of the customer list: owns the holder of its customer and starts the read.
class CustomerListItem : public QWidget
{
    Q_OBJECT
public:
    CustomerListItem(PatientOwnerId patientOwnerId, const CustomersDependencies& dependencies,
                     const CustomersNavigation& navigation, OpenCustomerDetails openDetails, QWidget* parent = nullptr);
    ~CustomerListItem() override;

    // Shows another customer from now on, as an entry made for them would: a holder of its own
    // reads them (the read of the customer shown before is dropped) and the shown tile is
    // rebound in place where it can be. A list reuses entries it gives up this way.
    void bind(const PatientOwnerId& patientOwnerId);

    CustomerCubit* cubit() const { return m_cubit; }
    CustomerListItemView* view() const { return m_view; }

private:
    std::shared_ptr<const PatientOwnerRepository> m_patientOwners;
    CustomerCubit* m_cubit;
    CustomerListItemView* m_view;
};

} // namespace movra
