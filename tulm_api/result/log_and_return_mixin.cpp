/*
 * Maps the exception being handled to a failure by rethrowing it and letting the first matching
 * handler choose the kind.
 */
#include "tulm_api/result/log_and_return_mixin.h"

namespace movra {

FailurePtr failureFromCurrentException()
{
    try {
        // With no exception in flight, this would end the process through std::terminate.
        throw;
    } catch (const GrpcError& error) {
        return GrpcFailure::fromError(error);
    } catch (const FailurePtr& failure) {
        // A failure thrown by the body is wrapped, not passed on.
        return std::make_shared<const UnknownFailure>(failure);
    } catch (const UnsupportedValueException& exception) {
        // Copied to the heap, since the failure outlives the handler.
        return std::make_shared<const UnknownFailure>(std::make_shared<const UnsupportedValueException>(exception));
    } catch (const std::exception& exception) {
        return std::make_shared<const UnknownFailure>(ExceptionError::fromException(exception));
    } catch (...) {
        return std::make_shared<const UnknownFailure>(ExceptionError::unknown());
    }
}

} // namespace movra
