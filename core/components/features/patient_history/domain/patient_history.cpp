/*
 * Arranges a flat list of lab results in two ways: one history per parameter, oldest result first,
 * and a table of groups and rows with one cell per date, newest date first. fromLabHistory()
 * collects entries by grouping key, sorts each collection, derives its name and reference bands,
 * and then orders the parameters. The dates are gathered from those parameters, and the table is
 * laid out over the dates, so the steps depend on each other in that order. Zones do not matter to
 * the matching of dates, which compares instants.
 */
#include "core/components/features/patient_history/domain/patient_history.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace movra {

namespace {

// Equal instants are one date, whatever zone a value was read in.
qint64 instant(const DateTime& value)
{
    return value.microsecondsSinceEpoch();
}

// The inner band is the part shared by the results' ranges and the outer band spans them all: 3 to
// 5 and 4 to 6 give 4 to 5 and 3 to 6. Results lacking either limit are passed over, and if none
// has both, neither band is set.
std::pair<std::optional<ReferenceBand>, std::optional<ReferenceBand>> bandsOf(const QList<LabResultHistory>& results)
{
    std::optional<ReferenceBand> inner;
    std::optional<ReferenceBand> outer;
    for (const LabResultHistory& result : results) {
        if (!result.min || !result.max) {
            continue;
        }
        if (!inner) {
            inner = ReferenceBand{*result.min, *result.max};
            outer = inner;
            continue;
        }
        inner->min = std::max(inner->min, *result.min);
        inner->max = std::min(inner->max, *result.max);
        outer->min = std::min(outer->min, *result.min);
        outer->max = std::max(outer->max, *result.max);
    }
    return {inner, outer};
}

QString nameOf(const LabResultHistory& oldest)
{
    const LabProfileParameterReferenceId& id = oldest.labParameterId;
    // Such an id gives nothing to look up, so the result's own name is used as it is.
    if (id.value().isEmpty()) {
        return oldest.labParameterName;
    }
    if (id.isEmptyUuid()) {
        return QString();
    }
    // Without a name in the catalogue the result's own name, else its short name, stands for it.
    const QString own = oldest.labParameterName.trimmed().isEmpty() ? oldest.labParameterShortName
                                                                    : oldest.labParameterName;
    return id.translationOr(own);
}

// Collects the distinct instants of all parameters, newest first. Of several equal instants the
// first one met supplies the date, and with it the zone.
QList<DateTime> datesOf(const QList<ParameterHistory>& parameters)
{
    QList<DateTime> dates;
    QSet<qint64> seen;
    for (const ParameterHistory& parameter : parameters) {
        for (const LabResultHistory& result : parameter.results) {
            if (!seen.contains(instant(result.dateTimeUtc))) {
                seen.insert(instant(result.dateTimeUtc));
                dates.append(result.dateTimeUtc);
            }
        }
    }
    std::stable_sort(dates.begin(), dates.end(), [](const DateTime& a, const DateTime& b) { return b < a; });
    return dates;
}

// Groups and rows appear in the order in which the sorted parameters first mention them. Rows are
// matched by parameter id and not by grouping key, so two histories with the same id in one group
// share a row.
QList<HistoryParameterGroup> groupedOf(const QList<DateTime>& dates, const QList<ParameterHistory>& parameters)
{
    QList<HistoryParameterGroup> groups;
    for (const ParameterHistory& parameter : parameters) {
        for (const LabResultHistory& result : parameter.results) {
            auto group = std::find_if(groups.begin(), groups.end(), [&](const HistoryParameterGroup& g) {
                return g.parameterGroupId.value() == result.parameterGroupId.value();
            });
            if (group == groups.end()) {
                groups.append(HistoryParameterGroup{result.parameterGroupId, {}});
                // Appending may move the list's storage, so the iterator is taken afresh instead
                // of reusing the one from the search.
                group = groups.end() - 1;
            }
            auto row =
                std::find_if(group->parameters.begin(), group->parameters.end(), [&](const HistoryParameterRow& r) {
                    return r.labParameterId.value() == result.labParameterId.value();
                });
            if (row == group->parameters.end()) {
                HistoryParameterRow fresh{result.labParameterId, {}};
                fresh.cells.reserve(dates.size());
                // A new row gets an empty cell for every date, which keeps the columns of
                // different rows aligned by index.
                for (const DateTime& date : dates) {
                    fresh.cells.append(HistoryDateCell{date, std::nullopt});
                }
                group->parameters.append(std::move(fresh));
                row = group->parameters.end() - 1;
            }
            // A cell is found for every result, because the dates were collected from these same
            // parameters. A second result of the same row and instant replaces the first.
            for (HistoryDateCell& cell : row->cells) {
                if (instant(cell.date) == instant(result.dateTimeUtc)) {
                    cell.result = result;
                    break;
                }
            }
        }
    }
    return groups;
}

} // namespace

const LabResultHistory* HistoryParameterRow::newestResult() const
{
    // Relies on the cells running from newest to oldest, so the first filled one is the answer.
    // The pointer refers into this row and holds just as long as its cells are left unchanged.
    for (const HistoryDateCell& cell : cells) {
        if (cell.result) {
            return &*cell.result;
        }
    }
    return nullptr;
}

PatientHistory PatientHistory::fromLabHistory(const LabHistory& labHistory)
{
    // QHash has no dependable order, so the keys are also listed as they first appear; ties in the
    // later sort fall back on that order.
    QList<QString> keys;
    QHash<QString, QList<LabResultHistory>> byKey;
    for (const LabResultHistory& entry : labHistory.entries) {
        auto found = byKey.find(entry.groupingKey);
        if (found == byKey.end()) {
            keys.append(entry.groupingKey);
            found = byKey.insert(entry.groupingKey, {});
        }
        found->append(entry);
    }

    QList<ParameterHistory> parameters;
    parameters.reserve(keys.size());
    for (const QString& key : keys) {
        QList<LabResultHistory> results = byKey.value(key);
        // Oldest first is what the graph model expects and what makes first() below the oldest
        // result. Results of one instant keep the order of the entries.
        std::stable_sort(results.begin(), results.end(), [](const LabResultHistory& a, const LabResultHistory& b) {
            return a.dateTimeUtc < b.dateTimeUtc;
        });
        const auto [inner, outer] = bandsOf(results);
        const LabResultHistory& oldest = results.first();
        parameters.append(ParameterHistory{oldest.labParameterId, nameOf(oldest), results, inner, outer});
    }
    // Equal keys keep the backend's order, which is as good as any and stays the same between
    // openings.
    std::stable_sort(parameters.begin(), parameters.end(), [](const ParameterHistory& a, const ParameterHistory& b) {
        // first() is valid here because a key exists just when at least one entry was stored under
        // it. The oldest result's group key decides, then its own sort key.
        const LabResultHistory& x = a.results.first();
        const LabResultHistory& y = b.results.first();
        if (x.parameterGroupSortKey != y.parameterGroupSortKey) {
            return x.parameterGroupSortKey < y.parameterGroupSortKey;
        }
        return x.sortKey < y.sortKey;
    });

    PatientHistory history;
    history.dates = datesOf(parameters);
    history.groupedHistories = groupedOf(history.dates, parameters);
    // Moved last, since both the dates and the table are built from this list.
    history.parameterHistories = std::move(parameters);
    return history;
}

bool isOutsideRange(const LabResultHistory& result)
{
    // Without a number or with either limit missing there is nothing to judge by, so the result
    // does not count as outside. The limits themselves belong to the range: for 3 to 5, a value of
    // 5 is inside and 5.1 is outside.
    if (!result.valueNumeric || !result.min || !result.max) {
        return false;
    }
    return *result.valueNumeric < *result.min || *result.valueNumeric > *result.max;
}

} // namespace movra
