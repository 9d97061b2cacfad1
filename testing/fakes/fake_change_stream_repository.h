#pragma once

// The change streams: every registration hands out a new stream that the test feeds by hand,
// with the caches set here.

#include "core/repositories/change_stream/domain/change_stream_repository.h"

#include <QList>

#include <memory>
#include <vector>

namespace movra::testing {

class FakeChangeStreamRepository : public ChangeStreamRepository
{
public:
    // Handed out with every stream.
    ChangeStreamCaches caches;
    // The types of the latest registration.
    QList<StreamType> registeredTypes;
    // Every stream handed out, the latest last.
    std::vector<std::shared_ptr<ChangeEventStream>> streams;

    ChangeStreamAndCache registerChangeStreams(const QList<StreamType>& streamTypes) override
    {
        registeredTypes = streamTypes;
        streams.push_back(ChangeEventStream::create());
        return ChangeStreamAndCache{streams.back(), caches};
    }

    int registrations() const { return int(streams.size()); }
    ChangeEventStream& latest() { return *streams.back(); }
};

} // namespace movra::testing
