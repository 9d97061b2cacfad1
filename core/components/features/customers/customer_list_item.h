#pragma once

#include <QWidget>

#include "core/components/features/customers/customer_cubits.h"
#include "core/components/features/customers/customers_navigation.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace movra {

class DisplaySizeWatcher;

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

    AnimalCubit* cubit() const { return cubit_; }
    QWidget* current() const { return current_; }

private:
    void rebuild(const AnimalState& state);

    AnimalCubit* cubit_;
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

private:
    void rebuild(DisplaySize size);

    PatientOwnerPtr patientOwner_;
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

private:
    void rebuild(DisplaySize size);

    PatientOwnerPtr patientOwner_;
    CustomersDependencies dependencies_;
    CustomersNavigation navigation_;
    OpenCustomerDetails openDetails_;
    DisplaySizeWatcher* watcher_;
    QWidget* content_ = nullptr;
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

private:
    void rebuild(const CustomerState& state);

    CustomerCubit* cubit_;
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

    CustomerCubit* cubit() const { return cubit_; }
    CustomerListItemView* view() const { return view_; }

private:
    CustomerCubit* cubit_;
    CustomerListItemView* view_;
};

} // namespace movra
