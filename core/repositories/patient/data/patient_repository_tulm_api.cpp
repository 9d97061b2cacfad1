/*
 * Reads and saves patients through the backend's separate calls for animals and livestock. A read
 * tries the shared cache first and stores what it fetched; a save maps the entity to one of two
 * messages, and the alternative held by the variant picks the request. takeOrThrow turns a failed
 * response into an exception inside the coroutine, and runRepositoryCall wraps that coroutine into
 * the returned Result. The coroutines capture this, so the repository must outlive its running
 * tasks.
 */
#include "core/repositories/patient/data/patient_repository_tulm_api.h"

#include "core/repositories/reference_data/data/repository_call.h"

#include <stdexcept>
#include <variant>

namespace movra {

namespace {

// The message of a save, chosen by the entity's class.
using SaveMessage = std::variant<::Animal_PatientServiceDto, ::LiveStock_PatientServiceDto>;

// Throws std::invalid_argument for a null patient, and passes on what the animal mapper throws for
// an incomplete weighing.
SaveMessage mapForSave(const PatientPtr& patient)
{
    if (!patient)
        throw std::invalid_argument("no patient given");
    if (const auto* animal = dynamic_cast<const Animal*>(patient.get()))
        return PatientAnimalMapper::toDto(*animal);
    // The unchecked cast relies on Animal and LiveStock being the only subclasses of Patient. A
    // third one would need its own branch before this line.
    return PatientLiveStockMapper::toDto(static_cast<const LiveStock&>(*patient));
}

} // namespace

// The data source is held by reference, not owned, so it has to outlive the repository. The cache
// is shared with whoever else holds the pointer.
PatientRepositoryTulmApi::PatientRepositoryTulmApi(const PatientDataSourceTulmApi& dataSource,
                                                   std::shared_ptr<CacheDataSourceInMemory<Patient>> cache)
    : m_dataSource(dataSource)
    , m_cache(std::move(cache))
{
}

QCoro::Task<Result<PatientPtr>> PatientRepositoryTulmApi::read(TypedAnimalId id) const
{
    return runRepositoryCall<PatientPtr>(repositoryName(), [this, id]() -> QCoro::Task<PatientPtr> {
        if (PatientPtr cached = m_cache->getItem(id.value()))
            co_return cached;
        // Taken before the request goes out and handed back with the answer, so the cache can
        // relate the answer to the time it was asked for. Reading it after the co_await would lose
        // that.
        const quint64 asked = m_cache->generation();
        PatientPtr patient;
        if (id.isLivestock()) {
            ::ReadLiveStockRequest request;
            request.set_patient_id(id.value().toStdString());
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::ReadLiveStock, std::move(request)));
            patient = std::make_shared<const LiveStock>(PatientLiveStockMapper::toEntity(response.live_stock()));
        } else {
            ::ReadAnimalRequest request;
            request.set_patient_id(id.value().toStdString());
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::ReadAnimal, std::move(request)));
            patient = std::make_shared<const Animal>(PatientAnimalMapper::toEntity(response.animal()));
        }
        // Stored under the same text that getItem looked up. A failed request throws before this
        // point, so failures are not cached.
        m_cache->setItemAskedIn(asked, patient, id.value());
        co_return patient;
    });
}

QCoro::Task<Result<PatientId>> PatientRepositoryTulmApi::create(PatientPtr patient) const
{
    return runRepositoryCall<PatientId>(repositoryName(), [this, patient]() -> QCoro::Task<PatientId> {
        // Mapping runs inside the wrapped coroutine, so a patient that cannot be mapped takes the
        // same path as a failed call. In update the mapping comes first and bypasses the wrapper.
        const SaveMessage message = mapForSave(patient);
        if (const auto* animal = std::get_if<::Animal_PatientServiceDto>(&message)) {
            ::CreateAnimalRequest request;
            *request.mutable_animal() = *animal;
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::CreateAnimal, std::move(request)));
            co_return PatientId(QString::fromStdString(response.id()));
        }
        ::CreateLiveStockRequest request;
        *request.mutable_live_stock() = std::get<::LiveStock_PatientServiceDto>(message);
        const auto response = takeOrThrow(co_await m_dataSource.call(&Api::CreateLiveStock, std::move(request)));
        co_return PatientId(QString::fromStdString(response.id()));
    });
}

QCoro::Task<Result<PatientId>> PatientRepositoryTulmApi::update(PatientPtr patient) const
{
    // A patient that cannot be mapped is the form's mistake, returned to it without a log entry.
    SaveMessage message;
    try {
        // Until this assignment the variant holds its first alternative, an empty animal message;
        // on an exception it is never sent.
        message = mapForSave(patient);
    } catch (const std::exception& exception) {
        co_return Result<PatientId>::failure(
            std::make_shared<const UnknownFailure>(ExceptionError::fromException(exception)));
    }
    // Named, not temporaries: GCC 12 destroys temporaries of a co_await expression twice.
    auto send = [this, message = std::move(message)]() -> QCoro::Task<PatientId> {
        // The captured message is const in this lambda, so the request gets a copy. get_if gives
        // null for livestock, which then falls through to the second request.
        if (const auto* animal = std::get_if<::Animal_PatientServiceDto>(&message)) {
            ::UpdateAnimalRequest request;
            *request.mutable_animal() = *animal;
            const auto response = takeOrThrow(co_await m_dataSource.call(&Api::UpdateAnimal, std::move(request)));
            co_return PatientId(QString::fromStdString(response.id()));
        }
        ::UpdateLiveStockRequest request;
        *request.mutable_live_stock() = std::get<::LiveStock_PatientServiceDto>(message);
        const auto response = takeOrThrow(co_await m_dataSource.call(&Api::UpdateLiveStock, std::move(request)));
        co_return PatientId(QString::fromStdString(response.id()));
    };
    QCoro::Task<Result<PatientId>> sending = runRepositoryCall<PatientId>(repositoryName(), std::move(send));
    co_return co_await std::move(sending);
}

QCoro::Task<Result<void>> PatientRepositoryTulmApi::remove(PatientId) const
{
    return runRepositoryCall<void>(repositoryName(), []() -> QCoro::Task<void> {
        // No request is sent; each call ends in this error, whatever id was given.
        throw std::logic_error("patients cannot be deleted");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being held in the task until it is awaited.
        co_return;
    });
}

} // namespace movra
