/*
 * Reads and updates the practice, lists its branches and manages its logo and avatar through calls
 * to the tenant service. Each method wraps its call in one of two runners that turn exceptions
 * into failed Results: signInRead for readTenant and readAllBranchesForTenant, runRepositoryCall
 * for the rest. The sign-in reads set their own metadata per call, whereas the others pass no
 * options. Messages are converted by the tenant mappers, and the image methods share two templates
 * that take the backend method as an argument.
 */
#include "core/repositories/tenant/data/tenant_repository_tulm_api.h"

#include "core/repositories/reference_data/data/repository_call.h"
#include "core/repositories/tenant/data/tenant_mappers.h"
#include "tulm_api/failures/unsupported_value_exception.h"

#include <google/protobuf/empty.pb.h>

#include <exception>

namespace movra {

namespace {

// The caught object of a sign-in read that is not a call failure, kept as the ApiFailure's cause.
ErrorPtr currentErrorObject()
{
    // The bare throw rethrows the exception being handled, so this must run inside a catch block;
    // with no current exception it would end the program. The handlers go from specific to
    // general, and the last one also takes thrown objects that are not a std::exception.
    try {
        throw;
    } catch (const FailurePtr& failure) {
        return failure;
    } catch (const UnsupportedValueException& exception) {
        return std::make_shared<const UnsupportedValueException>(exception);
    } catch (const std::exception& exception) {
        return ExceptionError::fromException(exception);
    } catch (...) {
        return ExceptionError::unknown();
    }
}

// The sign-in reads: a call failure passes on as it is, anything else becomes an ApiFailure.
template<class T, class Body>
QCoro::Task<Result<T>> signInRead(Body body)
{
    // The body is a by-value parameter, so the closure and its captures live in this coroutine's
    // frame while the inner task is awaited. Taking it by reference would leave the captures
    // dangling after the caller returns.
    FailurePtr failure;
    try {
        co_return Result<T>::success(co_await body());
    } catch (const PassedFailure& passed) {
        failure = passed.failure;
    } catch (...) {
        // currentErrorObject has to be called here, while the exception is still being handled.
        failure = std::make_shared<const ApiFailure>(currentErrorObject());
    }
    // Both handlers just store the failure, so logging happens in one place. This line is reached
    // on failure alone, because success returns from inside the try block.
    co_return logAndReturnFailure<T>(TenantRepositoryTulmApi::repositoryName(), std::move(failure));
}

std::optional<QString> urlOf(const std::string& url)
{
    return QString::fromStdString(url);
}

// The practice's logo and its avatar are stored alike: an upload answers the picture's address.
template<class Request, class Response>
QCoro::Task<Result<std::optional<QString>>> uploadImage(std::shared_ptr<const TenantDataSourceTulmApi> dataSource,
                                                        TenantDataSourceTulmApi::UnaryMethod<Request, Response> upload,
                                                        std::optional<QByteArray> image)
{
    // Request and Response are deduced from the method pointer, so logo and avatar need no code of
    // their own. The lambda holds the shared data source instead of the repository and so does not
    // depend on the repository object staying alive.
    return runRepositoryCall<std::optional<QString>>(
        TenantRepositoryTulmApi::repositoryName(),
        [dataSource, upload, image]() -> QCoro::Task<std::optional<QString>> {
            // Without an image the field keeps its default and the request is still sent. With
            // one, the bytes are copied with an explicit length, so zero bytes inside the picture
            // do not cut it short.
            Request request;
            if (image)
                request.set_image(image->constData(), std::size_t(image->size()));
            const auto response = takeOrThrow(co_await dataSource->call(upload, std::move(request)));
            co_return urlOf(response.url());
        });
}

template<class Response>
QCoro::Task<Result<void>> deleteImage(std::shared_ptr<const TenantDataSourceTulmApi> dataSource,
                                      TenantDataSourceTulmApi::UnaryMethod<google::protobuf::Empty, Response> remove)
{
    return runRepositoryCall<void>(TenantRepositoryTulmApi::repositoryName(), [dataSource, remove]() -> QCoro::Task<> {
        const google::protobuf::Empty request;
        // The response content is dropped; takeOrThrow is needed for its exception, without which
        // a failed call would count as a deletion.
        takeOrThrow(co_await dataSource->call(remove, request));
    });
}

} // namespace

TenantRepositoryTulmApi::TenantRepositoryTulmApi(std::shared_ptr<const TenantDataSourceTulmApi> dataSource)
    : m_dataSource(std::move(dataSource))
{
}

QCoro::Task<Result<TenantTenant>> TenantRepositoryTulmApi::readCurrentTenant()
{
    // Any error, not only a failed call, becomes a logged failure: the callers run on the event
    // loop and an escaping exception would end the application.
    return runRepositoryCall<TenantTenant>(repositoryName(), [this]() -> QCoro::Task<TenantTenant> {
        const google::protobuf::Empty request;
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::ReadCurrentTenant, request));
        co_return TenantTenantMapper::toEntity(response.tenant());
    });
}

// Uses the same backend method as readCurrentTenant. The request is empty, so the practice is
// named in the call's metadata alone.
QCoro::Task<Result<TenantTenant>> TenantRepositoryTulmApi::readTenant(TenantId tenantId,
                                                                      std::optional<QString> accessToken)
{
    return signInRead<TenantTenant>([this, tenantId, accessToken]() -> QCoro::Task<TenantTenant> {
        const google::protobuf::Empty request;
        CallOptions options;
        options.metadata.set(TulmMetadata::tenantId, tenantId.value());
        // Without a token no authorization entry is set here. The test is for presence, so a token
        // that is present but empty is still passed on.
        if (accessToken)
            options.metadata.set(TulmMetadata::authorization, TulmMetadata::bearer(*accessToken));
        const auto response =
            takeOrThrow(co_await m_dataSource->call(&Api::ReadCurrentTenant, request, std::move(options)));
        co_return TenantTenantMapper::toEntity(response.tenant());
    });
}

QCoro::Task<Result<QList<Branch>>> TenantRepositoryTulmApi::readAllBranchesForTenant(QString accessToken,
                                                                                     QString tenantId)
{
    return signInRead<QList<Branch>>([this, accessToken, tenantId]() -> QCoro::Task<QList<Branch>> {
        const google::protobuf::Empty request;
        CallOptions options;
        // Here the test is for emptiness, as both arguments are plain strings. The two are
        // independent: a token with an empty tenant identifier sets the authorization entry alone.
        if (!accessToken.isEmpty())
            options.metadata.set(TulmMetadata::authorization, TulmMetadata::bearer(accessToken));
        if (!tenantId.isEmpty()) {
            options.metadata.set(TulmMetadata::tenantId, tenantId);
            // Set together with the tenant identifier, so a call without an identifier does not
            // carry this entry either.
            options.metadata.set(TulmMetadata::noCacheFirstRequest, QStringLiteral("true"));
        }
        const auto response =
            takeOrThrow(co_await m_dataSource->call(&Api::ReadAllBranchesForTenant, request, std::move(options)));
        QList<Branch> branches;
        branches.reserve(response.branch_list_size());
        for (const auto& branch : response.branch_list())
            branches.push_back(BranchMapper::toEntity(branch));
        // An empty branch list is a success with an empty list, not a failure.
        co_return branches;
    });
}

// Sends the whole practice as the mapper builds it and returns the identifier from the answer, not
// the updated practice. A caller who needs the stored state has to read it again.
QCoro::Task<Result<TenantId>> TenantRepositoryTulmApi::updateCurrentTenant(TenantTenant tenant)
{
    return runRepositoryCall<TenantId>(repositoryName(), [this, tenant]() -> QCoro::Task<TenantId> {
        UpdateCurrentTenantRequest request;
        *request.mutable_update() = TenantTenantMapper::toDto(tenant);
        const auto response = takeOrThrow(co_await m_dataSource->call(&Api::UpdateCurrentTenant, std::move(request)));
        co_return TenantId(QString::fromStdString(response.id()));
    });
}

QCoro::Task<Result<std::optional<QString>>> TenantRepositoryTulmApi::updateLogo(std::optional<QByteArray> image)
{
    return uploadImage(m_dataSource, &Api::UploadLogo, std::move(image));
}

QCoro::Task<Result<void>> TenantRepositoryTulmApi::deleteLogo()
{
    return deleteImage(m_dataSource, &Api::DeleteLogo);
}

QCoro::Task<Result<std::optional<QString>>> TenantRepositoryTulmApi::updateAvatar(std::optional<QByteArray> image)
{
    return uploadImage(m_dataSource, &Api::UploadAvatar, std::move(image));
}

QCoro::Task<Result<void>> TenantRepositoryTulmApi::deleteAvatar()
{
    return deleteImage(m_dataSource, &Api::DeleteAvatar);
}

} // namespace movra
