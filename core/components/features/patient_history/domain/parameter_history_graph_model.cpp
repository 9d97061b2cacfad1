#include "core/components/features/patient_history/domain/parameter_history_graph_model.h"

namespace movra {

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kDaySeconds = 86'400;

DateTime shifted(const DateTime& value, qint64 seconds)
{
    return DateTime::fromMicrosecondsSinceEpoch(value.microsecondsSinceEpoch() + seconds * kMicrosPerSecond,
                                                value.zone());
}

} // namespace

ParameterHistoryGraphModel ParameterHistoryGraphModel::build(const QString& name,
                                                             const QList<LabResultHistory>& results,
                                                             const std::optional<ReferenceBand>& innerRange,
                                                             const std::optional<ReferenceBand>& outerRange)
{
    ParameterHistoryGraphModel model;
    model.title = name;
    if (results.isEmpty()) {
        return model;
    }
    const DateTime& oldest = results.first().dateTimeUtc;
    const DateTime& newest = results.last().dateTimeUtc;
    if (results.size() == 1) {
        model.start = shifted(oldest, -kDaySeconds);
        model.end = shifted(oldest, kDaySeconds);
        model.bands = {{HistoryBandKind::inner, innerRange}, {HistoryBandKind::outer, outerRange}};
    } else {
        const qint64 spanSeconds = (newest.microsecondsSinceEpoch() - oldest.microsecondsSinceEpoch()) / kMicrosPerSecond;
        const auto pad = static_cast<qint64>(static_cast<double>(spanSeconds) * 0.05);
        model.start = shifted(oldest, -pad);
        model.end = shifted(newest, pad);
        model.bands = {{HistoryBandKind::outer, outerRange}, {HistoryBandKind::inner, innerRange}};
    }
    for (const LabResultHistory& result : results) {
        if (!result.valueNumeric) {
            continue;
        }
        std::optional<ReferenceBand> range;
        if (result.min && result.max) {
            range = ReferenceBand{*result.min, *result.max};
        }
        model.points.append(HistoryValuePoint{result.dateTimeUtc, *result.valueNumeric, range});
    }
    return model;
}

} // namespace movra
