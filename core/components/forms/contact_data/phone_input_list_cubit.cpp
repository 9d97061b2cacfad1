#include "core/components/forms/contact_data/phone_input_list_cubit.h"

#include "core/common/helpers/compare_lexical.h"
#include "core/components/forms/contact_data/contact_types.h"

#include <algorithm>

namespace movra {

QStringList distinctCallingCodes(const QList<CountryEntity>& countries)
{
    QStringList codes;
    for (const CountryEntity& country : countries) {
        if (!codes.contains(country.countryCallingCode)) {
            codes.push_back(country.countryCallingCode);
        }
    }
    return codes;
}

PhoneInputListCubit::PhoneInputListCubit(const QList<CountryEntity>& countries, CountryEntity defaultCountry,
                                         std::shared_ptr<const PhoneNumberTypeRepository> repository,
                                         QList<PhoneNumber> phoneNumbers, PreselectPhoneNumberType preselect,
                                         RowsChanged onRowsChanged, QObject* parent)
    : SafeEmit<Cubit<PhoneInputListState>>(PhoneInputListState{std::move(defaultCountry), true, std::move(phoneNumbers),
                                                               {}, distinctCallingCodes(countries)},
                                           parent)
    , m_repository(std::move(repository))
    , m_preselect(preselect)
    , m_onRowsChanged(std::move(onRowsChanged))
{
}

QCoro::Task<> PhoneInputListCubit::initialize()
{
    QList<PhoneNumberTypeReference> types;
    try {
        using Types = QList<PhoneNumberTypeReference>;
        QCoro::Task<Types> reading = contact_types::read<PhoneNumberTypeReference>(
            m_repository, [this](QCoro::Task<Result<Types>> read) { return guard(std::move(read)); });
        types = co_await std::move(reading);
    } catch (const OperationCancelled&) {
        co_return; // closed meanwhile: the types are dropped
    }
    PhoneInputListState next = state();
    next.phoneNumberTypes = std::move(types);
    next.isLoading = false;
    emitState(std::move(next));
    if (state().phoneNumbers.isEmpty()) {
        // Only a place to type into: the owner has no such entry, so nobody hears of it.
        emitRows(withEmptyRow(), false);
    }
}

void PhoneInputListCubit::addPhoneNumber()
{
    emitRows(withEmptyRow());
}

QList<PhoneNumber> PhoneInputListCubit::withEmptyRow() const
{
    const QList<PhoneNumberTypeReference>& types = state().phoneNumberTypes;
    PhoneNumberTypeReference type;
    if (const auto preselected = contact_types::offered(types, preselectedTypeId(m_preselect))) {
        type = *preselected;
    } else if (!types.isEmpty()) {
        type = types.back();
    }
    QList<PhoneNumber> rows = state().phoneNumbers;
    rows.push_back(PhoneNumber::empty(state().defaultCountry, type));
    return rows;
}

void PhoneInputListCubit::updatePhoneNumber(const PhoneNumber& phoneNumber)
{
    QList<PhoneNumber> rows = state().phoneNumbers;
    for (PhoneNumber& row : rows) {
        if (row.localId == phoneNumber.localId) {
            row = phoneNumber;
        }
    }
    emitRows(std::move(rows));
}

void PhoneInputListCubit::deletePhoneNumber(const PhoneNumber& phoneNumber)
{
    QList<PhoneNumber> rows = state().phoneNumbers;
    const qsizetype index = rows.indexOf(phoneNumber);
    if (index >= 0) {
        rows.removeAt(index);
    }
    emitRows(std::move(rows));
}

void PhoneInputListCubit::updatePhoneNumberTypes(QList<PhoneNumberTypeReference> types)
{
    PhoneInputListState next = state();
    next.phoneNumberTypes = std::move(types);
    emitState(std::move(next));
}

void PhoneInputListCubit::emitRows(QList<PhoneNumber> rows, bool report)
{
    if (isClosed() || rows == state().phoneNumbers) {
        return;
    }
    PhoneInputListState next = state();
    next.phoneNumbers = std::move(rows);
    emitState(std::move(next));
    if (report && m_onRowsChanged) {
        m_onRowsChanged(state().phoneNumbers);
    }
}

} // namespace movra
