#pragma once

#include "core/repositories/box/domain/box_entities.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "core/repositories/tenant/domain/tenant_entities.h"
#include "core/repositories/user/domain/movra_user.h"
#include "kivo_localization/formatter/intl_formatter.h"
#include "tulm_api/conversions/date_time.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// The texts that lists, sidebars, headers and combo boxes show for domain values. Every
// function reads the current catalogue when it is called, so a language change shows at the
// next read. Ages take a clock so that tests can fix "now".

// Title, first name and last name joined by single blanks, without leading or trailing blanks.
QString displayName(const HumanUserData& data);
QString displayName(const MovraUserHuman& user);
// A person: the full name; a company: its company name.
QString displayName(const PatientOwner& owner);

// The translated practice role or partner type; empty for every other kind of user.
QString displayRole(const MovraUser& user);
QString displayType(const MovraUserTenant& user);
QString displayType(const MovraUserPartner& user);

// "street, zip city".
QString displayAddress(const PatientOwner& owner);
QString displayAddress(const Address& address);

// "calling-code number".
QString displayPhoneNumber(const PhoneNumber& phoneNumber);

// An animal: the name of its gender (empty when none is chosen); a population: the text
// for an animal population.
QString displayGender(const Patient& patient);

// An animal: the age from its birthday; a population: the age from its stabling date, nothing
// when it has none.
std::optional<QString> displayAge(const Patient& patient, const IntlFormatter::Clock& clock = {});

// The weighing with the latest date: of two entries the first wins when its date is after the
// second's, so among entries of the same latest date the last in the list wins. An entry
// without a date counts as older than every dated one. Nothing for an empty list.
std::optional<AnimalWeight> latestWeightEntry(const QList<AnimalWeight>& weights);

// The short weight of an entry; nothing when the entry has no weight.
std::optional<QString> displayWeight(const AnimalWeight& weight);

// An animal: the short weight of its latest entry (nothing without entries); a population: its
// average weight (nothing without one).
std::optional<QString> displayLastWeight(const Patient& patient);

// The date of the animal's latest weighing; nothing without entries or when that entry has no
// date.
std::optional<DateTime> displayLastWeightDate(const Animal& animal);

QString displayStatus(BoxMode mode);

} // namespace movra
