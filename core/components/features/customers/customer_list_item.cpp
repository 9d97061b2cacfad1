#include "core/components/features/customers/customer_list_item.h"

#include "core/components/features/change_stream/reconnection_follower.h"
#include "core/components/features/customers/change_event_follower.h"
#include "core/components/paged_list/list_tiles.h"
#include "core/components/person_display/person_display.h"
#include "core/components/shimmer/shimmer_loading.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/layout/bare_column.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/theme/toolkit_theme.h"
#include "core/design/tiles/movra_list_tile.h"
#include "kivo_localization/l10n.h"

#include <QBoxLayout>
#include <QDebug>
#include <QPointer>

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
    , cubit_(new AnimalCubit(id, dependencies.patients, this))
    , onTap_(std::move(onTap))
    , watcher_(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("animalItem"));
    bareColumn(this);
    listenTo<AnimalState>(*cubit_, this, [](const AnimalState&, const AnimalState& current) {
        if (current.kind == AnimalState::Kind::error && current.failure) {
            qDebug().noquote() << QStringLiteral("error ") + current.failure->toString();
        }
    });
    // Read before the first build: an answer that is at hand builds the loaded item alone,
    // without a placeholder first.
    cubit_->loadAnimal();
    buildFrom<AnimalState>(*cubit_, this, [this](const AnimalState& state) { rebuild(state); });
    // Only the placeholder depends on the display size; the loaded animal looks the same at
    // every size and is not built again when the item joins a window of another size.
    connect(watcher_, &DisplaySizeWatcher::changed, this, [this] {
        if (cubit_->state().kind != AnimalState::Kind::loaded) {
            rebuild(cubit_->state());
        }
    });
    const QPointer<AnimalCubit> cubit(cubit_);
    followChangeEvents(dependencies.changeStream, this, [cubit](const ChangeEvent& event) {
        if (cubit && event.id().value() == cubit->animalId().value()) {
            cubit->loadAnimal();
        }
    });
    followReconnections(dependencies.changeStream, this, [cubit] {
        if (cubit) {
            cubit->loadAnimal();
        }
    });
}

AnimalItem::~AnimalItem()
{
    cubit_->close();
}

void AnimalItem::rebuild(const AnimalState& state)
{
    QWidget* next = nullptr;
    if (state.kind == AnimalState::Kind::loaded) {
        auto onTap = onTap_;
        next = new PatientDetails(state.patient, MovraButtonActionOnPressed([onTap] {
                                      if (onTap) {
                                          onTap();
                                      }
                                  }),
                                  this);
        next->setObjectName(QStringLiteral("animalItemLoaded"));
    } else {
        next = animalLoadingView(watcher_->current(), QColor::fromRgba(movraOf(this).color.surfaceVariant), this);
    }
    clearInto(this, current_, next);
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
    , patientOwner_(std::move(patientOwner))
    , dependencies_(dependencies)
    , onOpen_(std::move(onOpen))
    , watcher_(new DisplaySizeWatcher(this))
    , builtFor_(size)
{
    setObjectName(QStringLiteral("animalList"));
    bareColumn(this);
    rebuild(size);
    // Joining the window it was built for is no change.
    connect(watcher_, &DisplaySizeWatcher::changed, this, [this](DisplaySize next) {
        if (next != builtFor_) {
            rebuild(next);
        }
    });
}

void AnimalList::rebuild(DisplaySize size)
{
    builtFor_ = size;
    const QList<TypedAnimalId> ids = patientOwner_ ? patientOwner_->animalIds() : QList<TypedAnimalId>{};
    const CustomersDependencies dependencies = dependencies_;
    const auto onOpen = onOpen_;
    auto* list = new ResponsiveItemsList(
        int(ids.size()),
        [ids, dependencies, onOpen](int index, QWidget* parent) -> QWidget* {
            const TypedAnimalId id = ids.at(index);
            return new AnimalItem(id, dependencies, [onOpen, id] {
                if (onOpen) {
                    onOpen(id);
                }
            }, parent);
        },
        itemWidthFor(size), size == DisplaySize::small ? Qt::AlignJustify : Qt::AlignLeft, this);
    clearInto(this, current_, list);
}

// --- the loaded entry -----------------------------------------------------------------------

CustomerListLoadedItem::CustomerListLoadedItem(PatientOwnerPtr patientOwner, const CustomersDependencies& dependencies,
                                               const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                                               QWidget* parent)
    : QWidget(parent)
    , patientOwner_(std::move(patientOwner))
    , dependencies_(dependencies)
    , navigation_(navigation)
    , openDetails_(std::move(openDetails))
    , watcher_(new DisplaySizeWatcher(this))
{
    setObjectName(QStringLiteral("customerListLoadedItem"));
    bareColumn(this);
    rebuild(watcher_->current());
    connect(watcher_, &DisplaySizeWatcher::changed, this, [this](DisplaySize size) { rebuild(size); });
}

void CustomerListLoadedItem::rebuild(DisplaySize size)
{
    const PatientOwnerPtr owner = patientOwner_;
    const auto openDetails = openDetails_;
    const auto open = [owner, openDetails] {
        if (openDetails && owner) {
            openDetails(owner->id());
        }
    };
    const CustomersNavigation navigation = navigation_;
    const auto openAnimal = [owner, navigation](const TypedAnimalId& animalId) {
        if (navigation.openCustomerDetails && owner) {
            navigation.openCustomerDetails(owner->id(), animalId.value());
        }
    };
    const auto addAnimal = [owner, navigation] {
        if (navigation.editAnimal && owner) {
            navigation.editAnimal(owner->id(), std::nullopt, false);
        }
    };

    // The tile takes the content and the actions into a frame of its own before it joins the
    // entry: made outside the window, they leave nothing behind in the window's focus chain. The
    // tile itself is made inside the entry, so that it follows the window's size from the start.
    auto* content = new QWidget;
    auto* details = new PatientOwnerDetails(owner, MovraButtonActionOnPressed(open), content);
    details->setObjectName(QStringLiteral("customerDetails"));
    const bool hasAnimals = owner && !owner->animalIds().isEmpty();
    if (size == DisplaySize::large) {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(24);
        details->setFixedWidth(330);
        row->addWidget(details, 0, Qt::AlignTop);
        row->addWidget(new AnimalList(owner, dependencies_, openAnimal, size, content), 1, Qt::AlignTop);
    } else {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(details);
        if (hasAnimals) {
            column->addWidget(new AnimalList(owner, dependencies_, openAnimal, size, content));
        }
    }
    const QString addLabel = L10n::current().customers_customer_list_item_action_add_animal();
    auto* actions = new MovraListTileActions(1, {MovraButtonAction(addLabel, addAnimal)}, kAddAnimalWidth);
    actions->setObjectName(QStringLiteral("customerActions"));
    auto* tile = new MovraListTile(MovraTileStatus::standard, nullptr, content, actions, open, false, false, this);
    tile->setObjectName(QStringLiteral("customerTile"));
    clearInto(this, content_, tile);
}

// --- the entry ------------------------------------------------------------------------------

CustomerListItemView::CustomerListItemView(CustomerCubit* cubit, const CustomersDependencies& dependencies,
                                           const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                                           QWidget* parent)
    : QWidget(parent)
    , cubit_(cubit)
    , dependencies_(dependencies)
    , navigation_(navigation)
    , openDetails_(std::move(openDetails))
{
    setObjectName(QStringLiteral("customerListItemView"));
    bareColumn(this);
    buildFrom<CustomerState>(*cubit_, this, [this](const CustomerState& state) { rebuild(state); });
    const QPointer<CustomerCubit> guarded(cubit_);
    followChangeEvents(dependencies_.changeStream, this, [guarded](const ChangeEvent& event) {
        if (guarded && event.id().value() == guarded->patientOwnerId().value()) {
            guarded->refresh(event);
        }
    });
    // Only another client can have deleted the customer while the stream was down.
    followReconnections(dependencies_.changeStream, this, [guarded] {
        if (guarded) {
            guarded->loadCustomer(ChangedBy::otherClient);
        }
    });
}

void CustomerListItemView::rebuild(const CustomerState& state)
{
    QWidget* next = nullptr;
    switch (state.kind) {
    case CustomerState::Kind::loaded:
        next = new CustomerListLoadedItem(state.patientOwner, dependencies_, navigation_, openDetails_, this);
        break;
    case CustomerState::Kind::error: {
        const QPointer<CustomerCubit> guarded(cubit_);
        next = new ListTileFailure(
            state.failure,
            [guarded] {
                if (guarded) {
                    guarded->loadCustomer();
                }
            },
            this);
        next->setObjectName(QStringLiteral("customerListFailureItem"));
        break;
    }
    case CustomerState::Kind::deleted: next = customerListDeletedItem(this); break;
    case CustomerState::Kind::loading: next = customerListLoadingItem(this); break;
    }
    clearInto(this, current_, next);
}

CustomerListItem::CustomerListItem(PatientOwnerId patientOwnerId, const CustomersDependencies& dependencies,
                                   const CustomersNavigation& navigation, OpenCustomerDetails openDetails,
                                   QWidget* parent)
    : QWidget(parent)
    , cubit_(new CustomerCubit(std::move(patientOwnerId), dependencies.patientOwners, this))
{
    setObjectName(QStringLiteral("customerListItem"));
    bareColumn(this);
    // Read before the view builds: an answer that is at hand builds the loaded entry alone,
    // without a placeholder first.
    cubit_->loadCustomer();
    view_ = new CustomerListItemView(cubit_, dependencies, navigation, std::move(openDetails), this);
    layout()->addWidget(view_);
}

CustomerListItem::~CustomerListItem()
{
    cubit_->close();
}

} // namespace movra
