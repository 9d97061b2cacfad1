#include "core/components/features/customers/customer_list_item.h"

#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/components/person_display/person_display.h"
#include "core/components/shimmer/shimmer_loading.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/focus/focus_path.h"
#include "core/design/layout/bare_column.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/l10n.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPointer>

#include <limits>

namespace movra {

namespace {

constexpr double kAddAnimalWidth = 220;

void clearInto(QWidget* host, QWidget*& current, QWidget* next)
{
    if (current) {
        // Hidden, out of the layout and renamed at once, so that nothing finds the old content
        // any more; it goes with the next turn of the event loop. Taking it out of the window
        // here would walk the window's whole focus chain for every entry of a long list.
        current->hide();
        host->layout()->removeWidget(current);
        current->setObjectName(QString());
        current->deleteLater();
    }
    current = next;
    if (next) {
        host->layout()->addWidget(next);
        if (host->isVisible()) {
            // Shown and laid out now, not after the event loop's deferred show: until then the
            // entry would be empty, and a list measuring it meanwhile would squeeze it to nothing.
            next->show();
            host->layout()->activate();
        }
    }
}

QWidget* animalLoadingView(DisplaySize size, const QColor& shape, QWidget* parent)
{
    // A circle of the medium avatar size, with one bar below it on small displays and two
    // beside it on larger ones.
    auto* shapes = new QWidget(parent);
    const int diameter = avatarDiameter(AvatarSize::medium);
    if (size == DisplaySize::small) {
        auto* column = new QVBoxLayout(shapes);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(ShimmerLoading::circle(shape, diameter), 0, Qt::AlignLeft);
        column->addWidget(ShimmerLoading::box(shape, 12, 120), 0, Qt::AlignLeft);
    } else {
        auto* row = new QHBoxLayout(shapes);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(ShimmerLoading::circle(shape, diameter));
        auto* bars = new QVBoxLayout;
        bars->setSpacing(6);
        bars->addWidget(ShimmerLoading::box(shape, 12, 120));
        bars->addWidget(ShimmerLoading::box(shape, 12, 80));
        row->addLayout(bars);
        row->addStretch(1);
    }
    auto* view = new ShimmerLoading(shapes, parent);
    view->setObjectName(QStringLiteral("animalItemLoading"));
    return view;
}

} // namespace

QWidget* customerListLoadingItem(QWidget* parent)
{
    auto* item = new ListTileShimmerLoading(1, parent);
    item->setObjectName(QStringLiteral("customerListLoadingItem"));
    return item;
}

QWidget* customerListDeletedItem(QWidget* parent)
{
    const L10nInternal& l10n = L10n::current();
    auto* item = new ListTileDeleted(l10n.customers_list_page_deleted_state_title(),
                                     l10n.customers_list_page_deleted_state_description(), parent);
    item->setObjectName(QStringLiteral("customerListDeletedItem"));
    return item;
}

// --- animals --------------------------------------------------------------------------------

AnimalItem::AnimalItem(TypedAnimalId id, const CustomersDependencies& dependencies, std::function<void()> onTap,
                       QWidget* parent)
    : QWidget(parent)
    , m_patients(dependencies.patients)
    , m_onTap(std::move(onTap))
    , m_watcher(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("animalItem"));
    bareColumn(this);
    follow(id);
    // Only the placeholder depends on the display size; the loaded animal looks the same at
    // every size and is not built again when the item joins a window of another size.
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this] {
        if (m_cubit->state().kind != AnimalState::Kind::loaded) {
            rebuild(m_cubit->state());
        }
    });
    // The holder changes when the item is rebound: the events go to the one of the moment.
    const QPointer<AnimalItem> self(this);
    followChangeEvents(dependencies.changeStream, this, [self](const ChangeEvent& event) {
        if (self && ChangeEventFilter::forId(self->m_cubit->animalId()).matches(event)) {
            self->m_cubit->start(self->m_cubit->loadAnimal(event.changedBy()));
        }
    });
    // Only another client can have deleted the animal while the stream was down.
    followReconnections(dependencies.changeStream, this, [self] {
        if (self) {
            self->m_cubit->start(self->m_cubit->loadAnimal(ChangedBy::otherClient));
        }
    });
}

AnimalItem::~AnimalItem()
{
    m_cubit->close();
}

void AnimalItem::bind(const TypedAnimalId& id, std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    if (m_cubit->animalId() == id && m_cubit->state().kind == AnimalState::Kind::loaded) {
        return;
    }
    follow(id);
}

void AnimalItem::follow(const TypedAnimalId& id)
{
    // A read of the animal shown before must not land here any more.
    if (AnimalCubit* previous = m_cubit) {
        previous->close();
        previous->deleteLater();
    }
    m_cubit = new AnimalCubit(id, m_patients, this);
    listenTo<AnimalState>(*m_cubit, this, [](const AnimalState&, const AnimalState& current) {
        if (current.kind == AnimalState::Kind::error && current.failure) {
            qDebug().noquote() << QStringLiteral("error ") + current.failure->toString();
        }
    });
    // Read before the first build: an answer that is at hand builds the loaded item alone,
    // without a placeholder first.
    m_cubit->start(m_cubit->loadAnimal());
    buildFrom<AnimalState>(*m_cubit, this, [this](const AnimalState& state) { rebuild(state); });
}

void AnimalItem::rebuild(const AnimalState& state)
{
    QWidget* next = nullptr;
    if (state.kind == AnimalState::Kind::loaded) {
        if (auto* shown = qobject_cast<PatientDetails*>(m_current); shown && shown->setPatient(state.patient)) {
            return;
        }
        // The tap of the moment: a rebound item keeps its line.
        const QPointer<AnimalItem> self(this);
        next = new PatientDetails(state.patient, MovraButtonActionOnPressed([self] {
                                      if (self && self->m_onTap) {
                                          const auto onTap = self->m_onTap;
                                          onTap();
                                      }
                                  }),
                                  this);
        next->setObjectName(QStringLiteral("animalItemLoaded"));
    } else {
        next = animalLoadingView(m_watcher->current(), QColor::fromRgba(movraOf(this).color.surfaceVariant), this);
    }
    clearInto(this, m_current, next);
}

double AnimalList::itemWidthFor(DisplaySize size)
{
    switch (size) {
    case DisplaySize::large: return 240;
    case DisplaySize::medium: return 208;
    case DisplaySize::small: return 256;
    }
    return 240;
}

AnimalList::AnimalList(PatientOwnerPtr patientOwner, const CustomersDependencies& dependencies,
                       std::function<void(const TypedAnimalId&)> onOpen, DisplaySize size, QWidget* parent)
    : QWidget(parent)
    , m_patientOwner(std::move(patientOwner))
    , m_ids(m_patientOwner ? m_patientOwner->animalIds() : QList<TypedAnimalId>{})
    , m_dependencies(dependencies)
    , m_onOpen(std::move(onOpen))
    , m_watcher(new DisplaySizeWatcher(this))
    , m_builtFor(size)
{
    setObjectName(QStringLiteral("animalList"));
    bareColumn(this);
    rebuild(size);
    // Joining the window it was built for is no change.
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this](DisplaySize next) {
        if (next != m_builtFor) {
            rebuild(next);
        }
    });
}

std::function<void()> AnimalList::tapOn(const TypedAnimalId& id) const
{
    const auto onOpen = m_onOpen;
    return [onOpen, id] {
        if (onOpen) {
            onOpen(id);
        }
    };
}

void AnimalList::rebuild(DisplaySize size)
{
    m_builtFor = size;
    // The items of the animals of the moment: the list's own row is rebound with the list.
    auto* list = new ResponsiveItemsList(
        int(m_ids.size()),
        [this](int index, QWidget* parent) -> QWidget* {
            if (index < 0 || index >= m_ids.size()) {
                return new QWidget(parent);
            }
            return new AnimalItem(m_ids.at(index), m_dependencies, tapOn(m_ids.at(index)), parent);
        },
        itemWidthFor(size), size == DisplaySize::small ? Qt::AlignJustify : Qt::AlignLeft, this);
    clearInto(this, m_current, list);
}

void AnimalList::bind(PatientOwnerPtr patientOwner)
{
    m_patientOwner = std::move(patientOwner);
    m_ids = m_patientOwner ? m_patientOwner->animalIds() : QList<TypedAnimalId>{};
    auto* list = qobject_cast<ResponsiveItemsList*>(m_current);
    if (!list) {
        rebuild(m_builtFor);
        return;
    }
    list->setItemCount(int(m_ids.size()), [this](int index, QWidget* item) {
        auto* animal = qobject_cast<AnimalItem*>(item);
        if (!animal || index >= m_ids.size()) {
            return false;
        }
        animal->bind(m_ids.at(index), tapOn(m_ids.at(index)));
        return true;
    });
}

// --- the loaded entry -----------------------------------------------------------------------

CustomerListLoadedItem::CustomerListLoadedItem(PatientOwnerPtr patientOwner, const CustomersDependencies& dependencies,
                                               const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                                               QWidget* parent)
    : QWidget(parent)
    , m_patientOwner(std::move(patientOwner))
    , m_dependencies(dependencies)
    , m_navigation(navigation)
    , m_openDetails(std::move(openDetails))
    , m_watcher(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("customerListLoadedItem"));
    bareColumn(this);
    rebuild(m_watcher->current());
    connect(m_watcher, &DisplaySizeWatcher::changed, this, [this](DisplaySize size) { rebuild(size); });
}

void CustomerListLoadedItem::bind(PatientOwnerPtr patientOwner)
{
    m_patientOwner = std::move(patientOwner);
    const bool hasAnimals = m_patientOwner && !m_patientOwner->animalIds().isEmpty();
    // Below large displays the animals' row is there only for a customer with animals.
    const bool sameShape = m_builtFor == DisplaySize::large || (m_animals != nullptr) == hasAnimals;
    if (!m_content || !m_details || !sameShape || !m_details->setOwner(m_patientOwner)) {
        rebuild(m_watcher->current());
        return;
    }
    if (m_animals) {
        m_animals->bind(m_patientOwner);
    }
}

void CustomerListLoadedItem::rebuild(DisplaySize size)
{
    m_builtFor = size;
    const PatientOwnerPtr owner = m_patientOwner;
    // The actions act on the customer of the moment: a rebound entry keeps its widgets. The
    // identifier is copied before the call, which may take the entry down.
    const QPointer<CustomerListLoadedItem> self(this);
    const auto current = [self]() -> std::optional<PatientOwnerId> {
        if (!self || !self->m_patientOwner) {
            return std::nullopt;
        }
        return self->m_patientOwner->id();
    };
    const auto openDetails = m_openDetails;
    const auto open = [current, openDetails] {
        if (const std::optional<PatientOwnerId> id = current(); id && openDetails) {
            openDetails(*id);
        }
    };
    const CustomersNavigation navigation = m_navigation;
    const auto openAnimal = [current, navigation](const TypedAnimalId& animalId) {
        if (const std::optional<PatientOwnerId> id = current(); id && navigation.openCustomerDetails) {
            navigation.openCustomerDetails(*id, animalId);
        }
    };
    const auto addAnimal = [current, navigation] {
        if (const std::optional<PatientOwnerId> id = current(); id && navigation.editAnimal) {
            navigation.editAnimal(*id, std::nullopt, false);
        }
    };

    // The tile takes the content and the actions into a frame of its own before it joins the
    // entry: made outside the window, they leave nothing behind in the window's focus chain. The
    // tile itself is made inside the entry, so that it follows the window's size from the start.
    auto* content = new QWidget;
    auto* details = new PatientOwnerDetails(owner, MovraButtonActionOnPressed(open), content);
    details->setObjectName(QStringLiteral("customerDetails"));
    m_details = details;
    m_animals = nullptr;
    const bool hasAnimals = owner && !owner->animalIds().isEmpty();
    if (size == DisplaySize::large) {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        details->setFixedWidth(330);
        row->addWidget(details, 0, Qt::AlignTop);
        m_animals = new AnimalList(owner, m_dependencies, openAnimal, size, content);
        row->addWidget(m_animals, 1, Qt::AlignTop);
    } else {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(details);
        if (hasAnimals) {
            m_animals = new AnimalList(owner, m_dependencies, openAnimal, size, content);
            column->addWidget(m_animals);
        }
    }
    const QString addLabel = L10n::current().customers_customer_list_item_action_add_animal();
    // On a small display the button is as wide as the tile.
    const double actionWidth = size == DisplaySize::small ? std::numeric_limits<double>::infinity() : kAddAnimalWidth;
    auto* actions = new MovraListTileActions(1, {MovraButtonAction(addLabel, addAnimal)}, actionWidth);
    actions->setObjectName(QStringLiteral("customerActions"));
    auto* tile = new MovraListTile(MovraTileStatus::standard, nullptr, content, actions, open, false, false, this);
    tile->setObjectName(QStringLiteral("customerTile"));
    clearInto(this, m_content, tile);
}

// --- the entry ------------------------------------------------------------------------------

CustomerListItemView::CustomerListItemView(CustomerCubit* cubit, const CustomersDependencies& dependencies,
                                           const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                                           QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_dependencies(dependencies)
    , m_navigation(navigation)
    , m_openDetails(std::move(openDetails))
{
    setObjectName(QStringLiteral("customerListItemView"));
    bareColumn(this);
    follow(cubit);
    // The holder changes when the entry is rebound: the events go to the one of the moment.
    const QPointer<CustomerListItemView> self(this);
    followChangeEvents(m_dependencies.changeStream, this, [self](const ChangeEvent& event) {
        if (self && self->m_cubit && ChangeEventFilter::forId(self->m_cubit->patientOwnerId()).matches(event)) {
            self->m_cubit->refresh(event);
        }
    });
    // Only another client can have deleted the customer while the stream was down.
    followReconnections(m_dependencies.changeStream, this, [self] {
        if (self && self->m_cubit) {
            self->m_cubit->start(self->m_cubit->loadCustomer(ChangedBy::otherClient));
        }
    });
}

void CustomerListItemView::follow(CustomerCubit* cubit)
{
    m_cubit = cubit;
    buildFrom<CustomerState>(*m_cubit, this, [this](const CustomerState& state) { rebuild(state); });
}

void CustomerListItemView::rebuild(const CustomerState& state)
{
    QWidget* next = nullptr;
    if (state.kind != CustomerState::Kind::loaded && state.kind != CustomerState::Kind::loading && m_spare) {
        m_spare->deleteLater();
        m_spare = nullptr;
    }
    switch (state.kind) {
    case CustomerState::Kind::loaded:
        // The shown customer's tile takes the customer now shown (a rebound entry).
        if (auto* shown = qobject_cast<CustomerListLoadedItem*>(m_current)) {
            shown->bind(state.patientOwner);
            return;
        }
        if (CustomerListLoadedItem* spare = m_spare) {
            m_spare = nullptr;
            spare->bind(state.patientOwner);
            clearInto(this, m_current, spare);
            spare->show();
            return;
        }
        next = new CustomerListLoadedItem(state.patientOwner, m_dependencies, m_navigation, m_openDetails, this);
        break;
    case CustomerState::Kind::error: {
        const QPointer<CustomerListItemView> self(this);
        next = new ListTileFailure(
            state.failure,
            [self] {
                if (self && self->m_cubit) {
                    self->m_cubit->start(self->m_cubit->loadCustomer());
                }
            },
            this);
        next->setObjectName(QStringLiteral("customerListFailureItem"));
        break;
    }
    case CustomerState::Kind::deleted: next = customerListDeletedItem(this); break;
    case CustomerState::Kind::loading:
        // The tile of the customer shown before is put aside while the next one is read, to be
        // rebound when they come instead of built anew.
        if (auto* shown = qobject_cast<CustomerListLoadedItem*>(m_current)) {
            if (m_spare) {
                m_spare->deleteLater();
            }
            shown->hide();
            layout()->removeWidget(shown);
            m_spare = shown;
            m_current = nullptr;
        }
        next = customerListLoadingItem(this);
        break;
    }
    clearInto(this, m_current, next);
}

CustomerListItem::CustomerListItem(PatientOwnerId patientOwnerId, const CustomersDependencies& dependencies,
                                   const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                                   QWidget* parent)
    : QWidget(parent)
    , m_patientOwners(dependencies.patientOwners)
    , m_cubit(new CustomerCubit(std::move(patientOwnerId), m_patientOwners, this))
{
    setObjectName(QStringLiteral("customerListItem"));
    // Back from a customer, the keyboard comes back to this customer's entry wherever it is now.
    setFocusKey(this, m_cubit->patientOwnerId().value());
    bareColumn(this);
    // Read before the view builds: an answer that is at hand builds the loaded entry alone,
    // without a placeholder first.
    m_cubit->start(m_cubit->loadCustomer());
    m_view = new CustomerListItemView(m_cubit, dependencies, navigation, std::move(openDetails), this);
    layout()->addWidget(m_view);
}

CustomerListItem::~CustomerListItem()
{
    m_cubit->close();
}

void CustomerListItem::bind(const PatientOwnerId& patientOwnerId)
{
    if (m_cubit->patientOwnerId() == patientOwnerId && m_cubit->state().kind == CustomerState::Kind::loaded) {
        return;
    }
    // A holder of its own, so that a read of the customer shown before cannot land here.
    CustomerCubit* previous = m_cubit;
    previous->close();
    m_cubit = new CustomerCubit(patientOwnerId, m_patientOwners, this);
    setFocusKey(this, patientOwnerId.value());
    // Read before the view follows: an answer that is at hand rebinds the shown tile alone.
    m_cubit->start(m_cubit->loadCustomer());
    m_view->follow(m_cubit);
    previous->deleteLater();
}

} // namespace movra
