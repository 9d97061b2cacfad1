#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/components/forms/contact_data/contact_types.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace movra {

// The rows of a contact list (the phone numbers or the e-mail addresses of a customer) and the
// types offered for them. `State` keeps the rows and the types in the members it names; every
// change of the rows is handed to `onRowsChanged` with the whole list. A list says how it makes
// an empty row and which type a new row gets when its preselected type is not offered.
template<class State, class Row, class Type>
class ContactInputListCubit : public SafeEmit<Cubit<State>>
{
public:
    using RowsChanged = std::function<void(const QList<Row>&)>;

    // Reads the types (none after a failure), sorts them by name, ends loading and adds one row
    // to an empty list; that row is not reported until it is typed into. No load(): the shared type
    // reader awaits through the guard it is handed, and after the read a row is added only when the
    // list is still empty.
    QCoro::Task<> initialize()
    {
        QList<Type> types;
        try {
            using Types = QList<Type>;
            QCoro::Task<Types> reading = this->owned([&] {
                return contact_types::read<Type>(m_repository,
                                                 [this](std::function<QCoro::Task<Result<Types>>()> start) {
                                                     return this->guard(std::move(start));
                                                 });
            });
            types = co_await std::move(reading);
        } catch (const OperationCancelled&) {
            co_return; // closed meanwhile: the types are dropped
        }
        State next = this->state();
        next.*m_types = std::move(types);
        next.isLoading = false;
        this->emitState(std::move(next));
        if ((this->state().*m_rows).isEmpty()) {
            // Only a place to type into: the owner has no such entry, so nobody hears of it.
            emitRows(withEmptyRow(), false);
        }
    }

protected:
    // Which offered type a new row gets when the preselected type is not offered.
    enum class FallbackType { first, last };

    ContactInputListCubit(State initial, QList<Row> State::*rows, QList<Type> State::*types,
                          std::shared_ptr<const ReadAllReferences<Type>> repository, QString preselectedTypeId,
                          FallbackType fallback, RowsChanged onRowsChanged, QObject* parent)
        : SafeEmit<Cubit<State>>(std::move(initial), parent)
        , m_rows(rows)
        , m_types(types)
        , m_repository(std::move(repository))
        , m_preselectedTypeId(std::move(preselectedTypeId))
        , m_fallback(fallback)
        , m_onRowsChanged(std::move(onRowsChanged))
    {
    }

    virtual Row emptyRow(Type type) const = 0;

    // Appends an empty row of the preselected type, else the fallback type.
    void addRow() { emitRows(withEmptyRow()); }

    // Replaces the row with the same local identifier.
    void updateRow(const Row& changed)
    {
        QList<Row> rows = this->state().*m_rows;
        for (Row& row : rows) {
            if (row.localId == changed.localId) {
                row = changed;
            }
        }
        emitRows(std::move(rows));
    }

    // Removes the row with the same local identifier, else the first equal one: rows may be equal
    // without their keys (two empty e-mail rows look alike), and the key says which one the user
    // deleted.
    void deleteRow(const Row& deleted)
    {
        QList<Row> rows = this->state().*m_rows;
        auto found =
            std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.localId == deleted.localId; });
        if (found == rows.end()) {
            found = std::find(rows.begin(), rows.end(), deleted);
        }
        if (found != rows.end()) {
            rows.erase(found);
        }
        emitRows(std::move(rows));
    }

private:
    QList<Row> withEmptyRow() const
    {
        const QList<Type>& types = this->state().*m_types;
        Type type;
        if (const auto preselected = contact_types::offered(types, m_preselectedTypeId)) {
            type = *preselected;
        } else if (!types.isEmpty()) {
            type = m_fallback == FallbackType::first ? types.front() : types.back();
        }
        QList<Row> rows = this->state().*m_rows;
        rows.push_back(emptyRow(std::move(type)));
        return rows;
    }

    // Shows the rows and, when `report`, hands them to `onRowsChanged`.
    void emitRows(QList<Row> rows, bool report = true)
    {
        if (this->isClosed()) {
            return;
        }
        State next = this->state();
        next.*m_rows = std::move(rows);
        if (next == this->state()) {
            return;
        }
        this->emitState(std::move(next));
        if (report && m_onRowsChanged) {
            m_onRowsChanged(this->state().*m_rows);
        }
    }

    QList<Row> State::*m_rows;
    QList<Type> State::*m_types;
    std::shared_ptr<const ReadAllReferences<Type>> m_repository;
    QString m_preselectedTypeId;
    FallbackType m_fallback;
    RowsChanged m_onRowsChanged;
};

} // namespace movra
