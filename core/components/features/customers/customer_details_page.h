#pragma once

#include <QWidget>

#include "core/components/features/customers/customer_details_cubit.h"
#include "core/components/features/customers/customers_navigation.h"
#include "core/design/icons/icon_font.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace movra {

class DisplaySizeWatcher;
class MovraAvatarAccordion;
class MovraMasterDetailLayout;

// The phone and e-mail rows of a customer in the sidebar.
struct CustomerContactRow
{
    IconGlyph glyph = 0;
    QString value;
    QString caption;
    bool operator==(const CustomerContactRow&) const = default;
};
QList<CustomerContactRow> customerContactRows(const PatientOwner& owner);

// "species, breed[, gender]" of an animal in the sidebar (empty parts left out).
QString patientSidebarText(const Patient& patient);

// The customer in the sidebar; opens with the contact rows and "Add animal".
MovraAvatarAccordion* patientOwnerSidebarItem(const PatientOwner& owner, bool isSelected, bool isSmall,
                                              std::function<void()> onPressed, std::function<void()> onEdit,
                                              std::function<void()> onAddAnimal);
// An animal in the sidebar; opens with its information rows.
MovraAvatarAccordion* patientSidebarItem(const PatientPtr& patient, bool isSelected, bool isSmall,
                                         std::function<void()> onPressed, std::function<void()> onEdit,
                                         std::function<void()> onAddWeight);

// The loaded customer: sidebar with the customer and the animals, the header naming the
// customer and the active animal, and one tab (the overview, or the active animal's
// treatments). Data and active identifier are handed down again on every change; the tab is
// built anew only when the active entity changes.
class CustomerDetailsLoaded : public QWidget
{
    Q_OBJECT
public:
    CustomerDetailsLoaded(const CustomersNavigation& navigation, std::function<void(const QString&)> changeActiveId,
                          QWidget* parent = nullptr);

    void setData(PatientOwnerPtr owner, QList<PatientPtr> patients, const QString& activeId);

    const QString& activeId() const { return m_activeId; }
    const std::optional<QString>& selectedPatientId() const { return m_selectedPatientId; }
    MovraMasterDetailLayout* masterDetail() const { return m_layout; }
    QWidget* sidebar() const { return m_sidebarHost; }
    QWidget* header() const { return m_headerHost; }

protected:
    // Tab follows the screen (headline, sidebar, header, tab), not the order in which the parts
    // were built and rebuilt.
    bool focusNextPrevChild(bool next) override;

private:
    void rebuildAll();
    void rebuildSidebar();
    void rebuildHeader();
    QWidget* buildSidebar(bool isSmall);
    // One animal's card, as the sidebar and the overview show it: pressing it shows the animal's
    // treatments, its actions edit the animal or add a weight.
    MovraAvatarAccordion* animalCard(const PatientPtr& patient, bool isSelected, bool isSmall);
    // The customer's overview: with animals, one card per animal (pressing one shows its
    // treatments); without, the notice that there are none.
    QWidget* buildOverview();
    void rebuildOverview();
    QString tabKey() const;
    PatientPtr patientWithValue(const QString& value) const;
    void selectPatient(const PatientPtr& patient);

    void addAnimal() const;
    void editOwner() const;
    void editPatient(const PatientPtr& patient, bool addWeight) const;

    CustomersNavigation m_navigation;
    std::function<void(const QString&)> m_changeActiveId;
    DisplaySizeWatcher* m_watcher;
    PatientOwnerPtr m_owner;
    QList<PatientPtr> m_patients;
    QString m_activeId;
    std::optional<QString> m_selectedPatientId;
    QString m_builtTabKey;
    bool m_hasData = false;
    MovraMasterDetailLayout* m_layout = nullptr;
    QWidget* m_sidebarHost = nullptr;
    QWidget* m_sidebarContent = nullptr;
    QWidget* m_compactSidebarHost = nullptr;
    QWidget* m_compactSidebarContent = nullptr;
    QWidget* m_headerHost = nullptr;
    QWidget* m_headerContent = nullptr;
    QPointer<QWidget> m_overviewHost;
    QPointer<QWidget> m_overviewContent;
};

// Shows loading or the loaded customer, the error box of a new failure (closing it leaves
// the page), and follows the change stream while loaded.
class CustomerDetailsView : public QWidget
{
    Q_OBJECT
public:
    CustomerDetailsView(CustomerDetailsCubit* cubit, const CustomersDependencies& dependencies,
                        const CustomersNavigation& navigation, QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }
    CustomerDetailsLoaded* loaded() const { return m_loaded; }

private:
    void rebuild(const CustomerDetailsState& state);
    void onChangeEvent(const ChangeEvent& event);
    void leave() const;

    CustomerDetailsCubit* m_cubit;
    CustomersNavigation m_navigation;
    QWidget* m_current = nullptr;
    QPointer<CustomerDetailsLoaded> m_loaded;
};

// The details page of one customer; owns its holder and starts the load.
class CustomerDetailsPage : public QWidget
{
    Q_OBJECT
public:
    CustomerDetailsPage(PatientOwnerId patientOwnerId, std::optional<QString> activeId,
                        const CustomersDependencies& dependencies, CustomersNavigation navigation,
                        QWidget* parent = nullptr);
    ~CustomerDetailsPage() override;

    CustomerDetailsCubit* cubit() const { return m_cubit; }
    CustomerDetailsView* view() const { return m_view; }

private:
    CustomerDetailsCubit* m_cubit;
    CustomerDetailsView* m_view;
};

} // namespace movra
