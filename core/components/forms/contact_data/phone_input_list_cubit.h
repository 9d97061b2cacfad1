#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/components/forms/contact_data/preselect_types.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <QList>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace movra {

struct PhoneInputListState
{
    CountryEntity defaultCountry;
    bool isLoading = true;
    // The rows in display order, empty ones included.
    QList<PhoneNumber> phoneNumbers;
    QList<PhoneNumberTypeReference> phoneNumberTypes;
    QStringList countryCallingCodes;

    bool operator==(const PhoneInputListState&) const = default;
};

// The rows of the phone-number list. Every change of the rows is handed to `onRowsChanged`
// with the whole list; the default country and calling codes stay those it was made with.
class PhoneInputListCubit final : public SafeEmit<Cubit<PhoneInputListState>>
{
public:
    using RowsChanged = std::function<void(const QList<PhoneNumber>&)>;

    PhoneInputListCubit(const QList<CountryEntity>& countries, CountryEntity defaultCountry,
                        std::shared_ptr<const PhoneNumberTypeRepository> repository, QList<PhoneNumber> phoneNumbers,
                        PreselectPhoneNumberType preselect, RowsChanged onRowsChanged = {}, QObject* parent = nullptr);

    // Reads the types (none after a failure), sorts them by name, ends loading and adds one row
    // to an empty list; that row is not reported until it is typed into.
    QCoro::Task<> initialize();
    // Appends an empty row of the preselected type (else the last type) and the default
    // country's calling code.
    void addPhoneNumber();
    // Replaces the row with the same local identifier.
    void updatePhoneNumber(const PhoneNumber& phoneNumber);
    // Removes the first row equal to `phoneNumber`.
    void deletePhoneNumber(const PhoneNumber& phoneNumber);
    void updatePhoneNumberTypes(QList<PhoneNumberTypeReference> types);

private:
    QList<PhoneNumber> withEmptyRow() const;
    // Shows the rows and, when `report`, hands them to `onRowsChanged`.
    void emitRows(QList<PhoneNumber> rows, bool report = true);

    std::shared_ptr<const PhoneNumberTypeRepository> m_repository;
    PreselectPhoneNumberType m_preselect;
    RowsChanged m_onRowsChanged;
};

// The distinct calling codes of `countries` in the order they first occur.
QStringList distinctCallingCodes(const QList<CountryEntity>& countries);

} // namespace movra
