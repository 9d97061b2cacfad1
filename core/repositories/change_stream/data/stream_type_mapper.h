#pragma once

#include "core/repositories/change_stream/domain/change_event.h"

#include "tulm_api/proto/reference_data.pb.h"

namespace movra {

// Between the domain's stream kinds and the wire enumeration. PATIENT_STREAM is never
// sent; received, it counts as a single animal.
struct StreamTypeMapper
{
    static ::StreamType toDto(StreamType type);
    // A number the schema does not know reads as the enumeration's first value, as every
    // enumeration read from the wire does.
    static StreamType toEntity(int wireStreamType);
};

} // namespace movra
