/*
 * Turns users, owners, patients and box modes into the texts shown for them, leaving names,
 * addresses, ages and weights to IntlFormatter. The functions keep no state. Where the text
 * depends on the concrete kind of object, a dynamic_cast picks the branch. Those that return an
 * optional use nullopt for a missing value, so callers can tell it from a text.
 */
#include "core/components/display_texts/display_texts.h"

#include "core/repositories/user/domain/user_types.h"
#include "kivo_localization/l10n.h"

namespace movra {

QString displayName(const HumanUserData& data)
{
    return IntlFormatter::fullName(data.firstName, data.lastName, data.title);
}

QString displayName(const MovraUserHuman& user)
{
    return displayName(user.humanUserData());
}

QString displayName(const PatientOwner& owner)
{
    // For a company the company name replaces the personal name, even when the owner also has a
    // first and last name.
    if (const auto* company = dynamic_cast<const PatientOwnerCompany*>(&owner)) {
        return company->companyName();
    }
    return IntlFormatter::fullName(owner.firstName(), owner.lastName(), owner.title());
}

QString displayType(const MovraUserTenant& user)
{
    return tenant_user_type::translationKey(user.tenantUserData().tenantUserType);
}

QString displayType(const MovraUserPartner& user)
{
    return partner_user_type::translationKey(user.partnerUserData().partnerUserType);
}

QString displayRole(const MovraUser& user)
{
    if (const auto* tenantUser = dynamic_cast<const MovraUserTenant*>(&user)) {
        return displayType(*tenantUser);
    }
    if (const auto* partnerUser = dynamic_cast<const MovraUserPartner*>(&user)) {
        return displayType(*partnerUser);
    }
    // A user who is neither tenant nor partner has an empty role.
    return QString();
}

QString displayAddress(const PatientOwner& owner)
{
    return IntlFormatter::address(owner.city(), owner.street(), owner.zipCode());
}

QString displayAddress(const Address& address)
{
    return IntlFormatter::address(address.city, address.street, address.zipCode);
}

QString displayPhoneNumber(const PhoneNumber& phoneNumber)
{
    return IntlFormatter::phoneNumber(phoneNumber.countryCallingCode, phoneNumber.number);
}

QString displayGender(const Patient& patient)
{
    if (const auto* animal = dynamic_cast<const Animal*>(&patient)) {
        return animal->genderReference().name();
    }
    return L10n::current().common_live_stock();
}

// An animal's age counts from its birthday, that of live stock from its stabling date; without
// that day there is no age.
std::optional<QString> displayAge(const Patient& patient, const IntlFormatter::Clock& clock)
{
    if (const auto* animal = dynamic_cast<const Animal*>(&patient)) {
        if (animal->birthday().isUnsetDay()) {
            return std::nullopt;
        }
        return IntlFormatter::formatAge(animal->birthday().toQDateTime(), false, clock);
    }
    // The unchecked cast relies on every patient that is not an Animal being LiveStock. Another
    // subclass of Patient would need its own branch before this line, here and in
    // displayLastWeight.
    const auto& liveStock = static_cast<const LiveStock&>(patient);
    if (!liveStock.stablingDate()) {
        return std::nullopt;
    }
    return IntlFormatter::formatAge(liveStock.stablingDate()->toQDateTime(), false, clock);
}

// Finds the newest entry in one pass without needing a sorted list. On equal dates the later
// position wins: for 3 May, undated, 5 May, 5 May the result is the fourth entry. If no entry has
// a date, the last one is returned.
std::optional<AnimalWeight> latestWeightEntry(const QList<AnimalWeight>& weights)
{
    if (weights.isEmpty()) {
        return std::nullopt;
    }
    const AnimalWeight* latest = &weights.first();
    for (qsizetype i = 1; i < weights.size(); ++i) {
        const AnimalWeight& next = weights[i];
        // A missing date is older than any date, so a dated entry is "after" an undated one.
        const bool currentIsAfter = latest->date && (!next.date || *latest->date > *next.date);
        if (!currentIsAfter) {
            latest = &next;
        }
    }
    return *latest;
}

std::optional<QString> displayWeight(const AnimalWeight& weight)
{
    if (!weight.weight) {
        return std::nullopt;
    }
    return IntlFormatter::formatWeightShort(*weight.weight);
}

std::optional<QString> displayLastWeight(const Patient& patient)
{
    if (const auto* animal = dynamic_cast<const Animal*>(&patient)) {
        const std::optional<AnimalWeight> latest = latestWeightEntry(animal->weights());
        // Only the newest entry counts: if it has no weight, the result is nullopt and no older
        // weight is used.
        return latest ? displayWeight(*latest) : std::nullopt;
    }
    const auto& liveStock = static_cast<const LiveStock&>(patient);
    if (!liveStock.averageWeight()) {
        return std::nullopt;
    }
    return IntlFormatter::formatWeightShort(*liveStock.averageWeight());
}

std::optional<DateTime> displayLastWeightDate(const Animal& animal)
{
    const std::optional<AnimalWeight> latest = latestWeightEntry(animal.weights());
    // Picks its entry the same way as displayLastWeight, so date and weight belong together. The
    // date can be missing even when there are entries.
    return latest ? latest->date : std::nullopt;
}

QString displayStatus(BoxMode mode)
{
    const L10nInternal& l10n = L10n::current();
    switch (mode) {
    case BoxMode::online: return l10n.localization_box_mode_online();
    case BoxMode::update: return l10n.localization_box_mode_version_outdated();
    case BoxMode::warningOutdated: return l10n.localization_box_mode_warning_outdated();
    case BoxMode::maintenance: return l10n.localization_box_mode_version_maintenance();
    case BoxMode::offline: return l10n.localization_box_mode_offline();
    case BoxMode::errorNotReachable: return l10n.localization_box_mode_version_not_reachable();
    }
    // Reached only by a value outside the listed modes. With no default case in the switch,
    // compilers can warn when a new mode is not handled.
    return QString();
}

} // namespace movra
