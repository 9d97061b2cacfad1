#pragma once

// Qt before anything that pulls in <coroutine> or <concepts> (moc).
#include <QObject>
#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/components/features/animal_edit/edit_animal_cubit.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/identifiers/typed_animal_id.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace movra {

class EditAnimalView;

// The patients a create added; the route's result after a successful create.
struct CreatedAnimals
{
    QList<TypedAnimalId> ids;
    bool operator==(const CreatedAnimals&) const = default;
};

// The dialog page: owns the state holder (made from the repositories provided above it when
// none are given) and starts loading at once.
class EditAnimalPage : public QWidget
{
    Q_OBJECT
public:
    EditAnimalPage(PatientOwnerId patientOwnerId, std::optional<TypedAnimalId> animalId, bool shouldAddWeight,
                   std::optional<EditAnimalRepositories> repositories = std::nullopt, QWidget* parent = nullptr);
    ~EditAnimalPage() override;

    EditAnimalCubit* cubit() const { return m_cubit; }
    EditAnimalView* view() const { return m_view; }

private:
    EditAnimalCubit* m_cubit = nullptr;
    EditAnimalView* m_view = nullptr;
};

// Entry of the animal dialog: create a patient for a customer, or edit one.
class EditAnimalDialog
{
public:
    EditAnimalDialog() = delete;

    static constexpr const char* kRouteName = routes::EditAnimalArguments::kRouteName;
    using Query = QList<QPair<QString, QString>>;
    // The route's query: the owner, whether to add a weight and, when editing, the patient with
    // its livestock flag (so that a population is read as one).
    static Query query(const PatientOwnerId& patientOwnerId, const std::optional<TypedAnimalId>& animalId,
                       bool shouldAddWeight);

    // Pushes a named route and yields its result when it closes (the router's push).
    using RoutePusher = std::function<QCoro::Task<QVariant>(QString name, Query query, QVariant attached)>;
    // The created patient after a create; nothing after an update or when the dialog was closed.
    static QCoro::Task<std::optional<QList<TypedAnimalId>>> show(RoutePusher push, PatientOwnerId patientOwnerId,
                                                                 std::optional<TypedAnimalId> animalId = std::nullopt,
                                                                 bool shouldAddWeight = false);

    // What the route builds.
    static QWidget* build(QWidget* parent, PatientOwnerId patientOwnerId, std::optional<TypedAnimalId> animalId,
                          bool shouldAddWeight);

    static QVariant resultVariant(const QList<TypedAnimalId>& created);
    static std::optional<QList<TypedAnimalId>> resultFrom(const QVariant& routeResult);
};

} // namespace movra

Q_DECLARE_METATYPE(movra::CreatedAnimals)
