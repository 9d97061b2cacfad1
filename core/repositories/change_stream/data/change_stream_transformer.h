#pragma once

#include "core/repositories/cache/microsecond_clock.h"
#include "core/repositories/change_stream/domain/change_event.h"
#include "tulm_api/failures/failure.h"
#include "tulm_api/result/result.h"

#include "tulm_api/proto/reference_data.pb.h"

#include <QString>

#include <memory>

namespace movra {

// Turns the responses of the change stream into events: the change type, the origin
// (this client when the update names our client identifier), the receiving time, the
// stream kind and an identifier of the class that kind prescribes.
class ChangeStreamTransformer
{
public:
    ChangeStreamTransformer(std::shared_ptr<const MicrosecondClock> clock, QString clientId);

    ChangeEvent toEvent(const UpdateStreamResponse& response) const;

    // A failure of the server stream as the one failure item the stream delivers for it:
    // an ApiStreamFailure (2001) carrying the gRPC error.
    static FailurePtr toStreamFailure(const FailurePtr& failure);

    const QString& clientId() const { return m_clientId; }

private:
    std::shared_ptr<const MicrosecondClock> m_clock;
    QString m_clientId;
};

} // namespace movra
