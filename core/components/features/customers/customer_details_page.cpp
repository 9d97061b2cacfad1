#include "core/components/features/customers/customer_details_page.h"

#include "core/components/display_texts/display_texts.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/change_stream/change_stream_follower.h"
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
    explicit AddFirstAnimalBox(std::function<void()> onAdd, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("addFirstAnimalBox"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        auto* button = MovraButton::primary(MovraButtonOptions{}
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
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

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
    return joinNonEmpty(
        {patient.speciesReference().name(), patient.breedReference().name(), displayGender(patient)});
}

constexpr int kSidebarCardLines = 2;

MovraAvatarAccordion* patientOwnerSidebarItem(const PatientOwner& owner, bool isSelected, bool isSmall,
                                              std::function<void()> onPressed, std::function<void()> onEdit,
                                              std::function<void()> onAddAnimal)
{
    const L10nInternal& l10n = L10n::current();
    MovraAvatarAccordionOptions options;
    const QString first = owner.firstName();
    const QString last = owner.lastName();
    options.avatar = [first, last] { return MovraCircularAvatar::initials(first, last); };
    options.title = displayName(owner);
    options.dialogTitle = l10n.medical_case_combo_box_add_owner_patient_button();
    options.subtitle = displayAddress(owner);
    const QList<CustomerContactRow> rows = customerContactRows(owner);
    options.infoBars = [rows] {
        QList<QWidget*> bars;
        for (const CustomerContactRow& row : rows) {
            bars.append(MovraInfoBar::sidebar(row.glyph, row.value, row.caption));
        }
        return bars;
    };
    options.onTap = std::move(onPressed);
    options.onEdit = std::move(onEdit);
    options.primaryAction =
        MovraButtonAction(l10n.customers_customer_list_item_action_add_animal(), std::move(onAddAnimal), kAddAnimalGlyph);
    options.isActive = isSelected;
    // Two lines on every display: a long name ends in an ellipsis instead of a card of dozens
    // of lines; the whole text is in the tooltip.
    Q_UNUSED(isSmall);
    options.maxLines = kSidebarCardLines;
    auto* item = new MovraAvatarAccordion(std::move(options));
    item->setObjectName(QStringLiteral("patientOwnerSidebarItem"));
    return item;
}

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
    const ActionCallback addWeight(std::move(onAddWeight));
    options.infoBars = [patient, addWeight] {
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
    , navigation_(navigation)
    , changeActiveId_(std::move(changeActiveId))
    , watcher_(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("customerDetailsLoaded"));
    bareColumn(this);
    connect(watcher_, &DisplaySizeWatcher::changed, this, [this] {
        if (hasData_) {
            const KeepFocusAcrossRebuild keep(this);
            rebuildSidebar();
            chainInScreenOrder(this);
        }
    });
}

bool CustomerDetailsLoaded::focusNextPrevChild(bool next)
{
    if (!focusNextInScreenOrder(this, next)) {
        focusOutOf(this, next);
    }
    return true;
}

PatientPtr CustomerDetailsLoaded::patientWithValue(const QString& value) const
{
    for (const PatientPtr& patient : patients_) {
        if (patient && patient->id().value() == value) {
            return patient;
        }
    }
    return nullptr;
}

void CustomerDetailsLoaded::setData(PatientOwnerPtr owner, QList<PatientPtr> patients, const QString& activeId)
{
    const bool activeChanged = !hasData_ || activeId != activeId_;
    owner_ = std::move(owner);
    patients_ = std::move(patients);
    if (activeChanged) {
        activeId_ = activeId;
        const PatientPtr active = patientWithValue(activeId_);
        if (active) {
            selectedPatientId_ = active->id().value();
        } else if (!patients_.isEmpty()) {
            selectedPatientId_ = patients_.first()->id().value();
        } else {
            selectedPatientId_.reset();
        }
    } else if (selectedPatientId_ && !patientWithValue(*selectedPatientId_)) {
        // The selected animal is gone after a reload.
        selectedPatientId_ = patients_.isEmpty() ? std::nullopt : std::optional(patients_.first()->id().value());
    } else if (!selectedPatientId_ && !patients_.isEmpty()) {
        selectedPatientId_ = patients_.first()->id().value();
    }
    hasData_ = true;
    // A reload after a change (the user's own save among them) builds the sidebar anew: the
    // focus stays on the control in the same place, the edit button that opened the dialog.
    const KeepFocusAcrossRebuild keep(this);
    if (!layout_ || tabKey() != builtTabKey_) {
        rebuildAll();
    } else {
        rebuildSidebar();
        rebuildHeader();
    }
    chainInScreenOrder(this);
}

QString CustomerDetailsLoaded::tabKey() const
{
    if (const PatientPtr active = patientWithValue(activeId_)) {
        return QStringLiteral("animal:") + active->id().value();
    }
    return patients_.isEmpty() ? QStringLiteral("customer:empty") : QStringLiteral("customer");
}

void CustomerDetailsLoaded::rebuildAll()
{
    const L10nInternal& l10n = L10n::current();
    builtTabKey_ = tabKey();
    QList<MovraTabPageEntry> entries;
    const PatientPtr active = patientWithValue(activeId_);
    if (!active) {
        const bool empty = patients_.isEmpty();
        entries.append({l10n.customer_details_view_content_tab_title_dashboard(), [empty](QWidget* parent) -> QWidget* {
                            auto* page = new QWidget(parent);
                            page->setObjectName(QStringLiteral("customerOverview"));
                            auto* layout = bareColumn(page);
                            if (empty) {
                                MovraAlertOptions options;
                                options.text = L10n::current().customer_details_view_content_tab_empty();
                                options.size = AlertSize::small;
                                options.style = AlertStyle::info;
                                auto* alert = new MovraAlert(std::move(options));
                                alert->setObjectName(QStringLiteral("customerNoAnimalsAlert"));
                                layout->addWidget(alert, 0, Qt::AlignTop | Qt::AlignLeft);
                            }
                            layout->addStretch(1);
                            return page;
                        }});
    } else {
        const PatientOwnerPtr owner = owner_;
        const auto factory = navigation_.treatmentsPage;
        entries.append({l10n.customer_details_view_loaded_medical_treatments_tab_bar_title(),
                        [owner, active, factory](QWidget* parent) -> QWidget* {
                            QWidget* page = factory ? factory(owner, active, parent) : nullptr;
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

    headerHost_ = new QWidget;
    headerHost_->setObjectName(QStringLiteral("customerDetailsHeader"));
    bareColumn(headerHost_);
    headerContent_ = nullptr;
    if (auto* column = qobject_cast<QBoxLayout*>(tabs->layout())) {
        column->insertWidget(0, headerHost_);
    }

    sidebarHost_ = new QWidget;
    sidebarHost_->setObjectName(QStringLiteral("customerDetailsSidebar"));
    bareColumn(sidebarHost_);
    sidebarContent_ = nullptr;

    MovraMasterDetailLayoutOptions options;
    options.title = l10n.customer_details_view_title();
    const auto leave = navigation_.leave;
    options.onBack = [leave] {
        if (leave) {
            leave();
        }
    };
    options.sidebar = sidebarHost_;
    options.tabs = tabs;
    // On small displays the same sidebar stands above the tabs.
    compactSidebarHost_ = new QWidget;
    compactSidebarHost_->setObjectName(QStringLiteral("customerDetailsCompactSidebar"));
    auto* compactLayout = bareColumn(compactSidebarHost_);
    compactLayout->setContentsMargins(16, 16, 16, 0);
    compactSidebarContent_ = nullptr;
    options.expandedHeader = compactSidebarHost_;

    QWidget* previous = layout_;
    layout_ = new MovraMasterDetailLayout(std::move(options), this);
    layout()->addWidget(layout_);
    // Shown at once, so that the focus can go to the control in the place it was on.
    if (isVisible()) {
        layout_->show();
    }
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    rebuildSidebar();
    rebuildHeader();
}

void CustomerDetailsLoaded::rebuildHeader()
{
    if (!headerHost_) {
        return;
    }
    const PatientPtr active = patientWithValue(activeId_);
    const PatientPtr shown = active ? active : (patients_.isEmpty() ? nullptr : patients_.first());
    auto* item = new PatientOwnerAndPatientItem(owner_, shown, std::nullopt, 1);
    item->setObjectName(QStringLiteral("customerDetailsHeaderItem"));
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(item);
    replaceContent(headerHost_, headerContent_, padded);
}

void CustomerDetailsLoaded::selectPatient(const PatientPtr& patient)
{
    selectedPatientId_ = patient->id().value();
    if (changeActiveId_) {
        changeActiveId_(patient->id().value());
    }
}

QWidget* CustomerDetailsLoaded::buildSidebar(bool isSmall)
{
    const L10nInternal& l10n = L10n::current();
    const QPointer<CustomerDetailsLoaded> self(this);
    auto* sidebar = new QWidget;
    auto* column = bareColumn(sidebar, 16);

    // The customer.
    const QString ownerValue = owner_->id().value();
    auto* ownerItem = patientOwnerSidebarItem(
        *owner_, activeId_ == ownerValue, isSmall,
        [self, ownerValue] {
            if (self && self->changeActiveId_) {
                self->changeActiveId_(ownerValue);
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
    auto* addButton = new MovraButton(ButtonType::link, MovraButtonOptions{}
                                                            .withIcon(kAddGlyph)
                                                            .withTooltip(l10n.tooltip_add_patient())
                                                            .withOnPressed([self] {
                                                                if (self) {
                                                                    self->addAnimal();
                                                                }
                                                            }));
    addButton->setObjectName(QStringLiteral("addAnimalLink"));
    QList<MovraButtonActionBuilder> dropdownItems;
    int selectedIndex = 0;
    if (isSmall && patients_.size() > 1) {
        const QString activeId = activeId_;
        for (int i = 0; i < patients_.size(); ++i) {
            const PatientPtr patient = patients_.at(i);
            if (selectedPatientId_ && patient->id().value() == *selectedPatientId_) {
                selectedIndex = i;
            }
            dropdownItems.append(MovraButtonActionBuilder(
                [patient, activeId](QWidget* parent, bool, std::function<void()> onPressed) -> QWidget* {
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
    if (patients_.isEmpty()) {
        animalItems.append(new AddFirstAnimalBox([self] {
            if (self) {
                self->addAnimal();
            }
        }));
    } else {
        QList<PatientPtr> shown;
        if (isSmall) {
            const PatientPtr selected = selectedPatientId_ ? patientWithValue(*selectedPatientId_) : nullptr;
            shown.append(selected ? selected : patients_.first());
        } else {
            shown = patients_;
        }
        for (const PatientPtr& patient : shown) {
            animalItems.append(patientSidebarItem(
                patient, activeId_ == patient->id().value(), isSmall,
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
                }));
        }
    }
    auto* animalSection = new MovraSidebarSection(
        new MovraSidebarSubtitle(l10n.customer_details_view_patient_sidebar_title(), addButton, dropdownItems,
                                 selectedIndex),
        animalItems);
    animalSection->setObjectName(QStringLiteral("animalSection"));
    column->addWidget(animalSection);
    return sidebar;
}

void CustomerDetailsLoaded::rebuildSidebar()
{
    if (!sidebarHost_ || !owner_) {
        return;
    }
    const bool isSmall = watcher_->current() == DisplaySize::small;
    replaceContent(sidebarHost_, sidebarContent_, buildSidebar(false));
    replaceContent(compactSidebarHost_, compactSidebarContent_, buildSidebar(isSmall));
}

void CustomerDetailsLoaded::addAnimal() const
{
    if (navigation_.editAnimal && owner_) {
        navigation_.editAnimal(owner_->id(), std::nullopt, false);
    }
}

void CustomerDetailsLoaded::editOwner() const
{
    if (navigation_.editCustomer && owner_) {
        navigation_.editCustomer(owner_->id());
    }
}

void CustomerDetailsLoaded::editPatient(const PatientPtr& patient, bool addWeight) const
{
    if (navigation_.editAnimal && owner_ && patient) {
        navigation_.editAnimal(owner_->id(), patient->typedAnimalId(), addWeight);
    }
}

// --- view -----------------------------------------------------------------------------------

CustomerDetailsView::CustomerDetailsView(CustomerDetailsCubit* cubit, const CustomersDependencies& dependencies,
                                         const CustomersNavigation& navigation, QWidget* parent)
    : QWidget(parent)
    , cubit_(cubit)
    , navigation_(navigation)
{
    setObjectName(QStringLiteral("customerDetailsView"));
    bareColumn(this);
    // A new failure: the error box, and the page is left once it is closed.
    const QPointer<CustomerDetailsView> self(this);
    listenTo<CustomerDetailsState>(
        *cubit_, this,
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
            return current.failure && !sameFailure(previous.failure, current.failure);
        });
    buildFrom<CustomerDetailsState>(
        *cubit_, this, [this](const CustomerDetailsState& state) { rebuild(state); },
        [](const CustomerDetailsState&, const CustomerDetailsState& current) {
            return !(current.failure && current.deletedBy);
        });
    followChangeEvents(dependencies.changeStream, this, [self](const ChangeEvent& event) {
        if (self) {
            self->onChangeEvent(event);
        }
    });
    // Only another client can have deleted the customer while the stream was down.
    followReconnections(dependencies.changeStream, this, [self] {
        if (self && self->loaded_) {
            self->cubit_->loadCustomerDetails(std::nullopt, ChangedBy::otherClient);
        }
    });
}

void CustomerDetailsView::rebuild(const CustomerDetailsState& state)
{
    if (!state.patientOwner || !state.patients) {
        if (loaded_ || !current_) {
            auto* loading = new QWidget;
            loading->setObjectName(QStringLiteral("customerDetailsLoading"));
            auto* layout = new QVBoxLayout(loading);
            layout->addWidget(new MovraProgressIndicator(), 0, Qt::AlignCenter);
            replaceContent(this, current_, loading);
            loaded_ = nullptr;
        }
        return;
    }
    if (!loaded_) {
        const QPointer<CustomerDetailsCubit> cubit(cubit_);
        loaded_ = new CustomerDetailsLoaded(navigation_, [cubit](const QString& id) {
            if (cubit) {
                cubit->changeActiveId(id);
            }
        });
        replaceContent(this, current_, loaded_);
    }
    loaded_->setData(state.patientOwner, *state.patients, state.activeId);
}

void CustomerDetailsView::onChangeEvent(const ChangeEvent& event)
{
    const CustomerDetailsState& state = cubit_->state();
    // Only the loaded layout follows the stream.
    if (!loaded_ || !state.patientOwner || !state.patients) {
        return;
    }
    if (!concernsCustomerDetails(event, cubit_->patientOwnerId(), state)) {
        return;
    }
    if (event.hasIdType<PatientOwnerId>() && event.changeType() == ChangeType::deleted) {
        if (event.changedBy() == ChangedBy::thisClient) {
            leave();
            return;
        }
        // The box promises a refresh when it is closed; the customer is gone, so the page is
        // left for the list, which shows the entry as deleted.
        const L10nInternal& l10n = L10n::current();
        const QPointer<CustomerDetailsView> self(this);
        cubit_->refresh(event);
        showMessageBox(this, popAction(l10n.recovery_mode_script_page_close_button(), {}, [self] {
                           if (self) {
                               self->leave();
                           }
                       }),
                       l10n.customer_details_view_deleted_by_other_dialog_message(),
                       l10n.customer_details_view_deleted_by_other_dialog_title());
        return;
    }
    cubit_->refresh(event);
}

void CustomerDetailsView::leave() const
{
    if (navigation_.leave) {
        navigation_.leave();
    }
}

// --- page -----------------------------------------------------------------------------------

CustomerDetailsPage::CustomerDetailsPage(PatientOwnerId patientOwnerId, std::optional<QString> activeId,
                                         const CustomersDependencies& dependencies, CustomersNavigation navigation,
                                         QWidget* parent)
    : QWidget(parent)
    , cubit_(new CustomerDetailsCubit(std::move(patientOwnerId), dependencies.patientOwners, dependencies.patients,
                                      this))
{
    setObjectName(QStringLiteral("customerDetailsPage"));
    bareColumn(this);
    view_ = new CustomerDetailsView(cubit_, dependencies, navigation, this);
    layout()->addWidget(view_);
    cubit_->loadCustomerDetails(std::move(activeId));
}

CustomerDetailsPage::~CustomerDetailsPage()
{
    cubit_->close();
}

} // namespace movra
