/*
 * Shows one customer with their animals: a page widget owns the cubit and starts the load, a view
 * turns the cubit's states into a progress indicator or the loaded widget, and that widget draws
 * the sidebar, header and tab. Data flows one way, from cubit state through the view's rebuild to
 * setData, which decides between a full and a partial rebuild. Presses flow back: a card reports
 * an identifier to the cubit or calls one of the navigation callbacks. Relevant change stream
 * events make the cubit refresh, and a deleted customer makes the view leave the page.
 */
#include "core/components/features/customers/customer_details_page.h"

#include "core/components/display_texts/display_texts.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/glyphs/domain_glyphs.h"
#include "core/components/person_display/person_display.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/focus/focus_path.h"
#include "core/design/focus/screen_order.h"
#include "core/design/layout/bare_column.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QBoxLayout>
#include <QPainter>

namespace movra {

namespace {

constexpr IconGlyph kPhoneGlyph = 57470;
constexpr IconGlyph kEmailGlyph = 57360;
constexpr IconGlyph kAddAnimalGlyph = 57361;
constexpr IconGlyph kAddGlyph = 57411;

// The bordered box that offers the first animal.
class AddFirstAnimalBox : public QWidget
{
public:
    // The widget itself only draws the border. The press belongs to the button, which takes over
    // onAdd.
    explicit AddFirstAnimalBox(std::function<void()> onAdd, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("addFirstAnimalBox"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        auto* button =
            MovraButton::primary(MovraButtonOptions{}
                                     .withLabel(L10n::current().customers_customer_list_item_action_add_animal())
                                     .withOnPressed(std::move(onAdd)));
        button->setObjectName(QStringLiteral("addFirstAnimalButton"));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(movraOf(this).color.border), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen of width 1 is centred on its path, so the rectangle is drawn in by half a pixel to
        // keep the stroke inside the widget. For a width of 200 the path runs from 0.5 to 199.5
        // and the stroke covers 0 to 200.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Empty parts leave no stray separator: "Dog", "" and "male" give "Dog, male". If all parts are
// empty the result is an empty string.
QString joinNonEmpty(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            kept.append(part);
        }
    }
    return kept.join(QStringLiteral(", "));
}

} // namespace

// Gives at most one row for phones and one for e-mails, phones first, with the first entry as the
// value. A single entry is captioned with its own type name; with several, a general caption is
// used. Two phone numbers and one address therefore give two rows, the first with the general
// caption and the second with the address's type. An empty list adds no row.
QList<CustomerContactRow> customerContactRows(const PatientOwner& owner)
{
    const L10nInternal& l10n = L10n::current();
    QList<CustomerContactRow> rows;
    const QList<PhoneNumber>& phones = owner.phoneNumbers();
    if (phones.size() == 1) {
        rows.append({kPhoneGlyph, displayPhoneNumber(phones.first()), phones.first().type.name()});
    } else if (phones.size() > 1) {
        rows.append({kPhoneGlyph, displayPhoneNumber(phones.first()), l10n.tenant_sidebar_item_mobile()});
    }
    const QList<EMail>& emails = owner.emailAddresses();
    if (emails.size() == 1) {
        rows.append({kEmailGlyph, emails.first().address, emails.first().typeReference.name()});
    } else if (emails.size() > 1) {
        rows.append({kEmailGlyph, emails.first().address, l10n.tenant_sidebar_item_email()});
    }
    return rows;
}

QString patientSidebarText(const Patient& patient)
{
    return joinNonEmpty({patient.speciesReference().name(), patient.breedReference().name(), displayGender(patient)});
}

constexpr int kSidebarCardLines = 2;

// The item is returned without a parent, so the caller has to place it in a layout or another
// widget. The customer is only read during this call.
MovraAvatarAccordion* patientOwnerSidebarItem(const PatientOwner& owner, bool isSelected, bool isSmall,
                                              std::function<void()> onPressed, std::function<void()> onEdit,
                                              std::function<void()> onAddAnimal)
{
    const L10nInternal& l10n = L10n::current();
    MovraAvatarAccordionOptions options;
    const QString first = owner.firstName();
    const QString last = owner.lastName();
    // The names are captured as copies. The owner is only a reference here, and the callable must
    // stay usable after that reference is gone.
    options.avatar = [first, last] { return MovraCircularAvatar::initials(first, last); };
    options.title = displayName(owner);
    options.dialogTitle = l10n.medical_case_combo_box_add_owner_patient_button();
    options.subtitle = displayAddress(owner);
    const QList<CustomerContactRow> rows = customerContactRows(owner);
    // The rows are worked out once above and captured by value; a run of this callable only makes
    // new widgets from them.
    options.infoBars = [rows] {
        QList<QWidget*> bars;
        for (const CustomerContactRow& row : rows) {
            bars.append(MovraInfoBar::sidebar(row.glyph, row.value, row.caption));
        }
        return bars;
    };
    options.onTap = std::move(onPressed);
    options.onEdit = std::move(onEdit);
    options.primaryAction = MovraButtonAction(l10n.customers_customer_list_item_action_add_animal(),
                                              std::move(onAddAnimal), kAddAnimalGlyph);
    options.isActive = isSelected;
    // Two lines on every display: a long name ends in an ellipsis instead of a card of dozens
    // of lines; the whole text is in the tooltip.
    Q_UNUSED(isSmall);
    options.maxLines = kSidebarCardLines;
    auto* item = new MovraAvatarAccordion(std::move(options));
    item->setObjectName(QStringLiteral("patientOwnerSidebarItem"));
    return item;
}

// The animal must not be null, since it is dereferenced at once. As with the customer's item, the
// result has no parent yet. An empty callback is accepted for edit and weight; the dropdown
// entries in buildSidebar pass both that way.
MovraAvatarAccordion* patientSidebarItem(const PatientPtr& patient, bool isSelected, bool isSmall,
                                         std::function<void()> onPressed, std::function<void()> onEdit,
                                         std::function<void()> onAddWeight)
{
    MovraAvatarAccordionOptions options;
    const IconGlyph glyph = icon(patient->speciesReference());
    options.avatar = [glyph] { return MovraCircularAvatar::icon(glyph); };
    options.title = patient->name();
    options.dialogTitle = L10n::current().customer_details_view_patient_sidebar_title();
    options.subtitle = patientSidebarText(*patient);
    // Wrapped once outside the lambda, so that the lambda can be run again with its own copy
    // instead of using up onAddWeight.
    const ActionCallback addWeight(std::move(onAddWeight));
    options.infoBars = [patient, addWeight] {
        // Copied one by one because a list of MovraInfoBar pointers does not convert to a list of
        // QWidget pointers.
        QList<QWidget*> bars;
        for (MovraInfoBar* bar : PatientSidebarItemInfoItem::items(addWeight, *patient)) {
            bars.append(bar);
        }
        return bars;
    };
    options.onTap = std::move(onPressed);
    options.onEdit = std::move(onEdit);
    options.isActive = isSelected;
    // Two lines on every display: a long name ends in an ellipsis instead of a card of dozens
    // of lines; the whole text is in the tooltip.
    Q_UNUSED(isSmall);
    options.maxLines = kSidebarCardLines;
    auto* item = new MovraAvatarAccordion(std::move(options));
    item->setObjectName(QStringLiteral("patientSidebarItem-") + patient->id().value());
    return item;
}

// --- loaded ---------------------------------------------------------------------------------

CustomerDetailsLoaded::CustomerDetailsLoaded(const CustomersNavigation& navigation,
                                             std::function<void(const QString&)> changeActiveId, QWidget* parent)
    : QWidget(parent)
    , m_navigation(navigation)
    , m_changeActiveId(std::move(changeActiveId))
    , m_watcher(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("customerDetailsLoaded"));
    bareColumn(this);
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this] {
        // Before the first setData there is no customer to draw. Afterwards only the sidebar is
        // rebuilt, as it is the only part here that asks for the display size. The tab order is
        // chained last because the rebuild has replaced widgets.
        if (m_hasData) {
            const KeepFocusAcrossRebuild keep(this);
            rebuildSidebar();
            chainInScreenOrder(this);
        }
    });
}

// First tries the next control in screen order within this widget; if there is none, the focus is
// handed on to what lies outside. True is returned in both cases and the base class is not called,
// so Qt's own order of creation does not come into play.
bool CustomerDetailsLoaded::focusNextPrevChild(bool next)
{
    if (!focusNextInScreenOrder(this, next)) {
        focusOutOf(this, next);
    }
    return true;
}

// Null is an ordinary answer here: the active identifier may be the customer's own, and then no
// animal matches. Callers use this to tell "customer active" from "animal active". Null entries in
// the list are skipped.
PatientPtr CustomerDetailsLoaded::patientWithValue(const QString& value) const
{
    for (const PatientPtr& patient : m_patients) {
        if (patient && patient->id().value() == value) {
            return patient;
        }
    }
    return nullptr;
}

// Takes over the new data, settles which animal is selected, then rebuilds as little as possible.
// The active identifier decides what the tab shows and may name the customer or an animal; the
// selected one names the animal whose card the small sidebar shows. With animals A and B and B
// active, a reload without B selects A, and the tab key changes from B's to "customer", which
// brings back the overview.
void CustomerDetailsLoaded::setData(PatientOwnerPtr owner, QList<PatientPtr> patients, const QString& activeId)
{
    // The first call always counts as a change, even if the identifier equals the initial empty
    // m_activeId, so that the selection is set up.
    const bool activeChanged = !m_hasData || activeId != m_activeId;
    m_owner = std::move(owner);
    m_patients = std::move(patients);
    if (activeChanged) {
        m_activeId = activeId;
        const PatientPtr active = patientWithValue(m_activeId);
        if (active) {
            m_selectedPatientId = active->id().value();
        } else if (!m_patients.isEmpty()) {
            // The customer is active, or the identifier matches no animal. The first animal is
            // selected so that the small sidebar has a card to show.
            m_selectedPatientId = m_patients.first()->id().value();
        } else {
            m_selectedPatientId.reset();
        }
    } else if (m_selectedPatientId && !patientWithValue(*m_selectedPatientId)) {
        // The selected animal is gone after a reload.
        m_selectedPatientId = m_patients.isEmpty() ? std::nullopt : std::optional(m_patients.first()->id().value());
    } else if (!m_selectedPatientId && !m_patients.isEmpty()) {
        // The list was empty before and now has animals, for example after the first one was
        // added.
        m_selectedPatientId = m_patients.first()->id().value();
    }
    m_hasData = true;
    // A reload after a change (the user's own save among them) builds the sidebar anew: the
    // focus stays on the control in the same place, the edit button that opened the dialog.
    const KeepFocusAcrossRebuild keep(this);
    // The partial path leaves the tab view in place, so an open treatments page survives a reload.
    // The full path is needed the first time and whenever the key differs from the one the tab was
    // built for.
    if (!m_layout || tabKey() != m_builtTabKey) {
        rebuildAll();
    } else {
        rebuildSidebar();
        rebuildHeader();
        rebuildOverview();
    }
    // Has to come after the rebuild, since the widgets chained before may have been replaced.
    chainInScreenOrder(this);
}

// Names what the tab is built for. An active animal with the value 7 gives "animal:7"; otherwise
// the key is "customer", or "customer:empty" without animals. Changed details of animal 7 keep the
// key and so the tab, while adding the first animal changes "customer:empty" to "customer" and
// forces a full rebuild.
QString CustomerDetailsLoaded::tabKey() const
{
    if (const PatientPtr active = patientWithValue(m_activeId)) {
        return QStringLiteral("animal:") + active->id().value();
    }
    return m_patients.isEmpty() ? QStringLiteral("customer:empty") : QStringLiteral("customer");
}

// Builds tabs, header host and sidebar hosts anew, puts them into a new layout, retires the old
// one and only then fills the hosts. The key is stored first, so that the next setData compares
// with this build.
void CustomerDetailsLoaded::rebuildAll()
{
    const L10nInternal& l10n = L10n::current();
    m_builtTabKey = tabKey();
    QList<MovraTabPageEntry> entries;
    const PatientPtr active = patientWithValue(m_activeId);
    if (!active) {
        const QPointer<CustomerDetailsLoaded> self(this);
        entries.append({l10n.customer_details_view_content_tab_title_dashboard(), [self](QWidget* parent) -> QWidget* {
                            auto* page = new QWidget(parent);
                            page->setObjectName(QStringLiteral("customerOverview"));
                            bareColumn(page);
                            // The tab view holds this callable, so the widget is reached through a
                            // guarded pointer. The content pointer is cleared because the former
                            // content belongs to the former host, not to this page.
                            if (self) {
                                self->m_overviewHost = page;
                                self->m_overviewContent = nullptr;
                                self->rebuildOverview();
                            }
                            return page;
                        }});
    } else {
        // Copies are captured, so the callable does not depend on this widget. The treatments page
        // gets the customer and animal of this build; a reload that keeps the key does not hand it
        // newer ones.
        const PatientOwnerPtr owner = m_owner;
        const auto factory = m_navigation.treatmentsPage;
        entries.append({l10n.customer_details_view_loaded_medical_treatments_tab_bar_title(),
                        [owner, active, factory](QWidget* parent) -> QWidget* {
                            QWidget* page = factory ? factory(owner, active, parent) : nullptr;
                            // Without a factory, or when it returns null, an empty widget stands
                            // in, so that the tab has a page to name and return.
                            if (!page) {
                                page = new QWidget(parent);
                            }
                            page->setObjectName(QStringLiteral("treatmentsPage-") + active->id().value());
                            return page;
                        }});
    }
    // Built inside the page: the first tab is made at once and finds what the application provides
    // (the treatments page its repositories) up the parent chain.
    auto* tabs = new MovraTabPageView(entries, {}, this);
    tabs->setObjectName(QStringLiteral("customerDetailsTabs"));

    m_headerHost = new QWidget;
    m_headerHost->setObjectName(QStringLiteral("customerDetailsHeader"));
    bareColumn(m_headerHost);
    // Cleared because the former content sits in the former host, which goes away with the
    // previous layout. The same holds for both sidebar contents below.
    m_headerContent = nullptr;
    if (auto* column = qobject_cast<QBoxLayout*>(tabs->layout())) {
        // Index 0 puts the header ahead of everything the tab view has in its own column.
        column->insertWidget(0, m_headerHost);
    }

    m_sidebarHost = new QWidget;
    m_sidebarHost->setObjectName(QStringLiteral("customerDetailsSidebar"));
    bareColumn(m_sidebarHost);
    m_sidebarContent = nullptr;

    MovraMasterDetailLayoutOptions options;
    options.title = l10n.customer_details_view_title();
    const auto leave = m_navigation.leave;
    options.onBack = [leave] {
        if (leave) {
            leave();
        }
    };
    options.sidebar = m_sidebarHost;
    options.tabs = tabs;
    // On small displays the same sidebar stands above the tabs.
    m_compactSidebarHost = new QWidget;
    m_compactSidebarHost->setObjectName(QStringLiteral("customerDetailsCompactSidebar"));
    auto* compactLayout = bareColumn(m_compactSidebarHost);
    compactLayout->setContentsMargins(16, 16, 16, 0);
    m_compactSidebarContent = nullptr;
    options.expandedHeader = m_compactSidebarHost;

    // Remembered until the new layout is in place. It is hidden at once but deleted later, because
    // a press on one of its own cards can lead here, and deleting that card while its handler is
    // still running would crash.
    QWidget* previous = m_layout;
    m_layout = new MovraMasterDetailLayout(std::move(options), this);
    layout()->addWidget(m_layout);
    // Shown at once, so that the focus can go to the control in the place it was on.
    if (isVisible()) {
        m_layout->show();
    }
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    // The overview needs no call here, as the tab's callable fills it when the page is made.
    rebuildSidebar();
    rebuildHeader();
}

// The callbacks keep the animal and a guarded pointer to this widget, so a press that arrives
// after the widget is gone does nothing. Edit and weight take the same route through editPatient
// and differ only in the flag.
MovraAvatarAccordion* CustomerDetailsLoaded::animalCard(const PatientPtr& patient, bool isSelected, bool isSmall)
{
    const QPointer<CustomerDetailsLoaded> self(this);
    return patientSidebarItem(
        patient, isSelected, isSmall,
        [self, patient] {
            if (self) {
                self->selectPatient(patient);
            }
        },
        [self, patient] {
            if (self) {
                self->editPatient(patient, false);
            }
        },
        [self, patient] {
            if (self) {
                self->editPatient(patient, true);
            }
        });
}

QWidget* CustomerDetailsLoaded::buildOverview()
{
    auto* content = new QWidget;
    auto* column = bareColumn(content, 8);
    if (m_patients.isEmpty()) {
        MovraAlertOptions options;
        options.text = L10n::current().customer_details_view_content_tab_empty();
        options.size = AlertSize::small;
        options.style = AlertStyle::info;
        auto* alert = new MovraAlert(std::move(options));
        alert->setObjectName(QStringLiteral("customerNoAnimalsAlert"));
        column->addWidget(alert, 0, Qt::AlignTop | Qt::AlignLeft);
    } else {
        // The customer's animals as the sidebar shows them, with their details open: what a
        // practice looks at first, and the way to an animal's treatments.
        column->addWidget(new MovraSidebarSubtitle(L10n::current().customer_details_view_patient_sidebar_title()));
        for (const PatientPtr& patient : std::as_const(m_patients)) {
            auto* card = animalCard(patient, false, false);
            // Replaces the name given by patientSidebarItem, so that an animal's card here can be
            // told apart from its card in the sidebar.
            card->setObjectName(QStringLiteral("customerOverviewAnimal-") + patient->id().value());
            column->addWidget(card);
        }
    }
    // Takes up the spare height, so that the alert or the cards stay at the top.
    column->addStretch(1);
    return content;
}

void CustomerDetailsLoaded::rebuildOverview()
{
    // The host is a guarded pointer: it is null before an overview was ever built and again once
    // its page has been destroyed, as happens after switching to an animal.
    if (!m_overviewHost) {
        return;
    }
    replaceContent(m_overviewHost, m_overviewContent, buildOverview());
}

void CustomerDetailsLoaded::rebuildHeader()
{
    if (!m_headerHost) {
        return;
    }
    const PatientPtr active = patientWithValue(m_activeId);
    // Falls back to the first animal while the customer is active, and to null when there are
    // none. With animals A and B the header names A on the overview and B once B is active.
    const PatientPtr shown = active ? active : (m_patients.isEmpty() ? nullptr : m_patients.first());
    auto* item = new PatientOwnerAndPatientItem(m_owner, shown, std::nullopt, 1);
    item->setObjectName(QStringLiteral("customerDetailsHeaderItem"));
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(item);
    replaceContent(m_headerHost, m_headerContent, padded);
}

// Nothing is redrawn here; the new view comes with the setData call that follows a new state. The
// selection is stored before the callback, which comes last because it may already lead to a
// rebuild.
void CustomerDetailsLoaded::selectPatient(const PatientPtr& patient)
{
    m_selectedPatientId = patient->id().value();
    if (m_changeActiveId) {
        m_changeActiveId(patient->id().value());
    }
}

// Builds one complete sidebar without a parent. The large form lists all animals; the small form
// shows one card and offers the others in a dropdown. The active identifier decides which card is
// highlighted, the selected one which card the small form shows. The customer must be set, which
// rebuildSidebar checks.
QWidget* CustomerDetailsLoaded::buildSidebar(bool isSmall)
{
    const L10nInternal& l10n = L10n::current();
    const QPointer<CustomerDetailsLoaded> self(this);
    auto* sidebar = new QWidget;
    auto* column = bareColumn(sidebar, 16);

    // The customer.
    const QString ownerValue = m_owner->id().value();
    // Pressing the customer makes their identifier the active one. As that matches no animal, the
    // tab goes back to the overview.
    auto* ownerItem = patientOwnerSidebarItem(
        *m_owner, m_activeId == ownerValue, isSmall,
        [self, ownerValue] {
            if (self && self->m_changeActiveId) {
                self->m_changeActiveId(ownerValue);
            }
        },
        [self] {
            if (self) {
                self->editOwner();
            }
        },
        [self] {
            if (self) {
                self->addAnimal();
            }
        });
    auto* ownerSection = new MovraSidebarSection(
        new MovraSidebarSubtitle(l10n.medical_case_combo_box_add_owner_patient_button()), {ownerItem});
    ownerSection->setObjectName(QStringLiteral("customerSection"));
    column->addWidget(ownerSection);

    // The animals.
    auto* addButton = new MovraButton(
        ButtonType::link,
        MovraButtonOptions{}.withIcon(kAddGlyph).withTooltip(l10n.tooltip_add_patient()).withOnPressed([self] {
            if (self) {
                self->addAnimal();
            }
        }));
    addButton->setObjectName(QStringLiteral("addAnimalLink"));
    QList<MovraButtonActionBuilder> dropdownItems;
    // Stays 0 if the selection is not found, which agrees with the fallback to the first animal's
    // card below. With A, B and C and B selected it becomes 1.
    int selectedIndex = 0;
    // A single animal is already on the card, so there is nothing to choose from.
    if (isSmall && m_patients.size() > 1) {
        const QString activeId = m_activeId;
        for (int i = 0; i < m_patients.size(); ++i) {
            const PatientPtr patient = m_patients.at(i);
            if (m_selectedPatientId && patient->id().value() == *m_selectedPatientId) {
                selectedIndex = i;
            }
            dropdownItems.append(MovraButtonActionBuilder(
                [patient, activeId](QWidget* parent, bool, std::function<void()> onPressed) -> QWidget* {
                    // The entry serves only for choosing, so edit and weight are left empty. The
                    // parent is set afterwards because patientSidebarItem makes its item without
                    // one.
                    auto* item = patientSidebarItem(patient, patient->id().value() == activeId, true,
                                                    std::move(onPressed), {}, {});
                    item->setParent(parent);
                    return item;
                },
                [self, patient] {
                    if (self) {
                        self->selectPatient(patient);
                    }
                }));
        }
    }
    QList<QWidget*> animalItems;
    if (m_patients.isEmpty()) {
        animalItems.append(new AddFirstAnimalBox([self] {
            if (self) {
                self->addAnimal();
            }
        }));
    } else {
        QList<PatientPtr> shown;
        if (isSmall) {
            const PatientPtr selected = m_selectedPatientId ? patientWithValue(*m_selectedPatientId) : nullptr;
            // The small form shows exactly one card: the selected animal, or the first if the
            // selection is missing.
            shown.append(selected ? selected : m_patients.first());
        } else {
            shown = m_patients;
        }
        for (const PatientPtr& patient : shown) {
            animalItems.append(animalCard(patient, m_activeId == patient->id().value(), isSmall));
        }
    }
    auto* animalSection =
        new MovraSidebarSection(new MovraSidebarSubtitle(l10n.customer_details_view_patient_sidebar_title(), addButton,
                                                         dropdownItems, selectedIndex),
                                animalItems);
    animalSection->setObjectName(QStringLiteral("animalSection"));
    column->addWidget(animalSection);
    return sidebar;
}

void CustomerDetailsLoaded::rebuildSidebar()
{
    // Nothing to fill before the hosts exist and a customer is set.
    if (!m_sidebarHost || !m_owner) {
        return;
    }
    const bool isSmall = m_watcher->current() == DisplaySize::small;
    // Both hosts are filled each time, so they never show different data. The sidebar proper is
    // always in the large form; only the compact one follows the display size.
    replaceContent(m_sidebarHost, m_sidebarContent, buildSidebar(false));
    replaceContent(m_compactSidebarHost, m_compactSidebarContent, buildSidebar(isSmall));
}

void CustomerDetailsLoaded::addAnimal() const
{
    if (m_navigation.editAnimal && m_owner) {
        // No animal identifier stands for a new animal, in contrast to editPatient, which passes
        // the existing one.
        m_navigation.editAnimal(m_owner->id(), std::nullopt, false);
    }
}

void CustomerDetailsLoaded::editOwner() const
{
    if (m_navigation.editCustomer && m_owner) {
        m_navigation.editCustomer(m_owner->id());
    }
}

void CustomerDetailsLoaded::editPatient(const PatientPtr& patient, bool addWeight) const
{
    if (m_navigation.editAnimal && m_owner && patient) {
        m_navigation.editAnimal(m_owner->id(), patient->typedAnimalId(), addWeight);
    }
}

// --- view -----------------------------------------------------------------------------------

CustomerDetailsView::CustomerDetailsView(CustomerDetailsCubit* cubit, const CustomersDependencies& dependencies,
                                         const CustomersNavigation& navigation, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_navigation(navigation)
{
    setObjectName(QStringLiteral("customerDetailsView"));
    bareColumn(this);
    // A new failure: the error box, and the page is left once it is closed.
    const QPointer<CustomerDetailsView> self(this);
    // The listener reacts to failures only; drawing is left to buildFrom below. Dereferencing the
    // failure is valid because the condition at the end lets through only states that have one.
    listenTo<CustomerDetailsState>(
        *m_cubit, this,
        [self](const CustomerDetailsState&, const CustomerDetailsState& current) {
            if (!self) {
                return;
            }
            showMovraErrorMessageBox(self, *current.failure, [self] {
                if (self) {
                    self->leave();
                }
            });
        },
        [](const CustomerDetailsState& previous, const CustomerDetailsState& current) {
            // A failure that is carried on unchanged into the next state opens no second box; only
            // one that differs from the previous state's does.
            return current.failure && !sameFailure(previous.failure, current.failure);
        });
    buildFrom<CustomerDetailsState>(
        *m_cubit, this, [this](const CustomerDetailsState& state) { rebuild(state); },
        [](const CustomerDetailsState&, const CustomerDetailsState& current) {
            // A state with both a failure and deletedBy is not drawn, so what is on screen stays
            // as it is.
            return !(current.failure && current.deletedBy);
        });
    followChangeEvents(dependencies.changeStream, this, [self](const ChangeEvent& event) {
        if (self) {
            self->onChangeEvent(event);
        }
    });
    // Only another client can have deleted the customer while the stream was down.
    followReconnections(dependencies.changeStream, this, [self] {
        // Reloads only if a customer is on screen; a first load that is still under way is not
        // started a second time.
        if (self && self->m_loaded) {
            self->m_cubit->start(self->m_cubit->loadCustomerDetails(std::nullopt, ChangedBy::otherClient));
        }
    });
}

// Without complete data the progress indicator is shown, otherwise the loaded widget is created
// once and then handed each new state. Keeping that widget is what lets setData compare with its
// former data and spare the tab.
void CustomerDetailsView::rebuild(const CustomerDetailsState& state)
{
    if (!state.patientOwner || !state.patients) {
        // True on the first state and when a loaded customer gives way to loading. If the
        // indicator is already showing, it is left running instead of being replaced by a new one.
        if (m_loaded || !m_current) {
            auto* loading = new QWidget;
            loading->setObjectName(QStringLiteral("customerDetailsLoading"));
            auto* layout = new QVBoxLayout(loading);
            layout->addWidget(new MovraProgressIndicator(), 0, Qt::AlignCenter);
            replaceContent(this, m_current, loading);
            // Cleared so that the next complete state builds a new loaded widget.
            m_loaded = nullptr;
        }
        return;
    }
    if (!m_loaded) {
        const QPointer<CustomerDetailsCubit> cubit(m_cubit);
        m_loaded = new CustomerDetailsLoaded(m_navigation, [cubit](const QString& id) {
            if (cubit) {
                cubit->changeActiveId(id);
            }
        });
        // Has to come before setData: the first tab is made during that call and looks up the
        // parent chain, so the widget must already be inside the view.
        replaceContent(this, m_current, m_loaded);
    }
    m_loaded->setData(state.patientOwner, *state.patients, state.activeId);
}

// Filters events in steps: the customer must be loaded, and the event must concern this customer's
// details. A deleted customer ends in leaving the page; every other event that passes only
// refreshes the cubit, whose new state then reaches rebuild.
void CustomerDetailsView::onChangeEvent(const ChangeEvent& event)
{
    const CustomerDetailsState& state = m_cubit->state();
    // Only the loaded layout follows the stream.
    if (!m_loaded || !state.patientOwner || !state.patients) {
        return;
    }
    if (!concernsCustomerDetails(event, m_cubit->patientOwnerId(), state)) {
        return;
    }
    if (event.hasIdType<PatientOwnerId>() && event.changeType() == ChangeType::deleted) {
        // The user deleted the customer here and needs no notice, so the page is left at once and
        // without a refresh.
        if (event.changedBy() == ChangedBy::thisClient) {
            leave();
            return;
        }
        // The box promises a refresh when it is closed; the customer is gone, so the page is
        // left for the list, which shows the entry as deleted.
        const L10nInternal& l10n = L10n::current();
        const QPointer<CustomerDetailsView> self(this);
        m_cubit->refresh(event);
        showMessageBox(this,
                       popAction(l10n.recovery_mode_script_page_close_button(), {},
                                 [self] {
                                     if (self) {
                                         self->leave();
                                     }
                                 }),
                       l10n.customer_details_view_deleted_by_other_dialog_message(),
                       l10n.customer_details_view_deleted_by_other_dialog_title());
        return;
    }
    m_cubit->refresh(event);
}

void CustomerDetailsView::leave() const
{
    if (m_navigation.leave) {
        m_navigation.leave();
    }
}

// --- page -----------------------------------------------------------------------------------

CustomerDetailsPage::CustomerDetailsPage(PatientOwnerId patientOwnerId, std::optional<QString> activeId,
                                         const CustomersDependencies& dependencies, CustomersNavigation navigation,
                                         QWidget* parent)
    : QWidget(parent)
    , m_cubit(
          new CustomerDetailsCubit(std::move(patientOwnerId), dependencies.patientOwners, dependencies.patients, this))
{
    setObjectName(QStringLiteral("customerDetailsPage"));
    bareColumn(this);
    // The view is created before the load starts, so that its listeners are in place for the
    // states the load brings.
    m_view = new CustomerDetailsView(m_cubit, dependencies, navigation, this);
    layout()->addWidget(m_view);
    m_cubit->start(m_cubit->loadCustomerDetails(std::move(activeId)));
}

CustomerDetailsPage::~CustomerDetailsPage()
{
    // Closed in the destructor body, while the cubit and the view still exist. Both are children
    // of this page and are deleted only afterwards, by the QWidget destructor.
    m_cubit->close();
}

} // namespace movra
