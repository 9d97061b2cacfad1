/*
 * Hosts the animal dialog as a page and carries its arguments and its result through the route.
 * show() turns the owner, the patient and the weight flag into a query, pushes the route and
 * waits; build() makes the page that the route shows. The page creates the cubit, offers it
 * through its ProviderScope, puts the view on it and starts loading. After a create the new ids
 * travel back as a CreatedAnimals inside a QVariant, packed by resultVariant() and unpacked by
 * resultFrom().
 */
#include "core/components/features/animal_edit/edit_animal_dialog.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/provider_scope.h"
#include "core/components/features/animal_edit/edit_animal_view.h"
#include "core/design/dialogs/dialog_navigator.h"

#include <QPointer>

#include <QVBoxLayout>

namespace movra {

namespace {

EditAnimalRepositories providedRepositories(const QWidget* from)
{
    EditAnimalRepositories r;
    r.species = borrowProvided<AnimalSpeciesRepository>(from);
    r.coatOfHair = borrowProvided<AnimalCoatOfHairRepository>(from);
    r.identificationFeatureTypes = borrowProvided<IdentificationFeatureTypeRepository>(from);
    r.patients = borrowProvided<PatientRepository>(from);
    r.patientOwners = borrowProvided<PatientOwnerRepository>(from);
    return r;
}

} // namespace

EditAnimalPage::EditAnimalPage(PatientOwnerId patientOwnerId, std::optional<TypedAnimalId> animalId,
                               bool shouldAddWeight, std::optional<EditAnimalRepositories> repositories,
                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editAnimalPage"));
    EditAnimalRepositories used = repositories ? *repositories : providedRepositories(parent);
    // The next statement moves used into the cubit, which empties its pointers, so the view's copy
    // is taken first.
    auto featureTypes = used.identificationFeatureTypes;
    m_cubit =
        new EditAnimalCubit(std::move(used), std::move(patientOwnerId), std::move(animalId), shouldAddWeight, {}, this);
    ProviderScope::of(this)->provide<EditAnimalCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new EditAnimalView(*m_cubit, std::move(featureTypes), this);
    layout->addWidget(m_view);
    // Started last, so that the view is already subscribed when the first loaded state comes out.
    m_cubit->start(m_cubit->initialize());
}

EditAnimalPage::~EditAnimalPage()
{
    // QWidget's destructor deletes the children only after this body, so the cubit is closed while
    // it still exists.
    m_cubit->close();
}

EditAnimalDialog::Query EditAnimalDialog::query(const PatientOwnerId& patientOwnerId,
                                                const std::optional<TypedAnimalId>& animalId, bool shouldAddWeight)
{
    return routes::EditAnimalArguments{patientOwnerId, shouldAddWeight, animalId}.query();
}

QCoro::Task<std::optional<QList<TypedAnimalId>>> EditAnimalDialog::show(RoutePusher push, PatientOwnerId patientOwnerId,
                                                                        std::optional<TypedAnimalId> animalId,
                                                                        bool shouldAddWeight)
{
    // Without a router the caller gets the same nullopt as for a closed dialog.
    if (!push) {
        co_return std::nullopt;
    }
    // Built before the co_await (GCC 12 and temporaries inside a co_await operand).
    Query items = query(patientOwnerId, animalId, shouldAddWeight);
    QCoro::Task<QVariant> pushed = push(QString::fromLatin1(kRouteName), std::move(items), QVariant());
    const QVariant result = co_await std::move(pushed);
    co_return resultFrom(result);
}

QWidget* EditAnimalDialog::build(QWidget* parent, PatientOwnerId patientOwnerId, std::optional<TypedAnimalId> animalId,
                                 bool shouldAddWeight)
{
    return new EditAnimalPage(std::move(patientOwnerId), std::move(animalId), shouldAddWeight, std::nullopt, parent);
}

QVariant EditAnimalDialog::resultVariant(const QList<TypedAnimalId>& created)
{
    return QVariant::fromValue(CreatedAnimals{created});
}

std::optional<QList<TypedAnimalId>> EditAnimalDialog::resultFrom(const QVariant& routeResult)
{
    // An update or a plain close leaves no CreatedAnimals in the variant, which gives nullopt; a
    // create of one patient gives a list with one id.
    if (!routeResult.isValid() || !routeResult.canConvert<CreatedAnimals>()) {
        return std::nullopt;
    }
    return routeResult.value<CreatedAnimals>().ids;
}

} // namespace movra
