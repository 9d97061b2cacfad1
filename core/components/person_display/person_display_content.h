#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/icons/icon_font.h"
#include "core/repositories/patient/domain/patient.h"
#include "core/repositories/patient_owner/domain/patient_owner.h"
#include "kivo_localization/formatter/intl_formatter.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace movra {

// What the person displays show, computed without widgets.

// The weight a patient line shows: the latest dated weighing of an animal (an undated one never
// beats a dated one, of several on the same latest day the first in the list), the last in the
// list when none is dated; the average weight of a population.
std::optional<double> patientDetailsWeight(const Patient& patient);

struct PatientDetailsContent
{
    IconGlyph glyph = 0;
    QString title;
    // Breed, age and short weight, each only when present and not empty, joined with ", ".
    QString subtitle;
    bool operator==(const PatientDetailsContent&) const = default;
};
PatientDetailsContent patientDetailsContent(const Patient& patient, const IntlFormatter::Clock& clock = {});

struct PatientOwnerDetailsContent
{
    QString initialsFirstName; // a company's contact person's names too
    QString initialsLastName;
    QString title;    // the company name, or "last, first"
    QString subtitle; // "street, zip city" as the fields are, separators kept
    bool operator==(const PatientOwnerDetailsContent&) const = default;
};
PatientOwnerDetailsContent patientOwnerDetailsContent(const PatientOwner& owner);

// The owner with one of the owner's patients (or with the hint that the owner has none yet).
struct OwnerAndPatient
{
    PatientOwnerPtr owner;
    bool hasPatient = false;
    QString title;
    QString subtitle;
    std::optional<MovraButtonActionIcon> action;
    IconGlyph glyph = 0;
    int maxLines = 0; // 0: no limit

    static OwnerAndPatient compute(PatientOwnerPtr owner, const PatientPtr& patient,
                                   std::optional<MovraButtonActionIcon> action = {}, int maxLines = 0,
                                   const IntlFormatter::Clock& clock = {});
};

// One information bar in a sidebar: icon, title, text and an optional trailing action.
struct SidebarInfo
{
    IconGlyph glyph = 0;
    QString title;
    QString text;
    std::optional<MovraButtonActionIcon> trailing;
};

namespace sidebar_glyphs {
inline constexpr IconGlyph addWeight = 57411;
inline constexpr IconGlyph editWeight = 57362;
inline constexpr IconGlyph age = 57357;
inline constexpr IconGlyph weight = 57442;
inline constexpr IconGlyph medicalNotes = 57458;
} // namespace sidebar_glyphs

// The bars under a patient in a sidebar, in order: age, weight (or the empty weight bar with the
// add-weight action) and the medical notes when there are any.
QList<SidebarInfo> patientSidebarInfos(const ActionCallback& addWeight, const Patient& patient,
                                       const IntlFormatter::Clock& clock = {});

} // namespace movra
