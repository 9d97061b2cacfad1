#pragma once

// What the phone and the e-mail list share about the types of their rows.

#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace movra::contact_types {

// The types the repository reads, sorted by name; none without a repository (the list goes on as
// after a failed read) or after a failed read. `guard` is the list's own: a list closed meanwhile
// throws out of it.
template<class Type>
QCoro::Task<QList<Type>> read(
    std::shared_ptr<const ReadAllReferences<Type>> repository,
    std::function<QCoro::Task<Result<QList<Type>>>(std::function<QCoro::Task<Result<QList<Type>>>()>)> guard)
{
    QList<Type> types;
    if (repository) {
        QCoro::Task<Result<QList<Type>>> reading = guard([&] { return repository->readAll(); });
        const Result<QList<Type>> read = co_await std::move(reading);
        if (read.isSuccess()) {
            types = read.data();
        }
    }
    std::stable_sort(types.begin(), types.end(),
                     [](const Type& a, const Type& b) { return a.compareLexicalTo(b) < 0; });
    co_return types;
}

// The offered type with this identifier, if there is one.
template<class Type>
std::optional<Type> offered(const QList<Type>& types, const QString& id)
{
    const auto found = std::find_if(types.begin(), types.end(), [&](const Type& t) { return t.id().value() == id; });
    return found != types.end() ? std::optional<Type>(*found) : std::nullopt;
}

} // namespace movra::contact_types
