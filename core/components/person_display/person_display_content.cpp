/*
 * Computes the titles, subtitles and glyphs of the person displays from the domain objects, so
 * that what is shown can be had without a widget. Optional parts are gathered by one joining
 * helper that drops what is missing, after ages, weights and genders were made unbreakable.
 * Whether a patient is a single animal or a livestock population is found out by a cast, and the
 * two take their dates and weights from different fields. Results are plain values; the clock is
 * handed through to the age formatting.
 */
#include "core/components/person_display/person_display_content.h"

#include "core/components/display_texts/display_texts.h"
#include "core/components/glyphs/domain_glyphs.h"
#include "kivo_localization/formatter/date_time_format.h"
#include "kivo_localization/l10n.h"

#include <QStringList>

namespace movra {

namespace {

// Missing and empty parts leave no separator behind: "Beagle", nothing and "5 kg" give "Beagle, 5
// kg", and no parts at all give an empty string.
QString joinPresent(const QList<std::optional<QString>>& parts)
{
    QStringList present;
    for (const auto& part : parts) {
        if (part && !part->isEmpty()) {
            present << *part;
        }
    }
    return present.join(QStringLiteral(", "));
}

// An en dash between spaces, for a bar that has a title but no value.
const QString kNoValue = QStringLiteral(" \u2013 ");

// An age, a weight or a gender stays whole where the text around it wraps: "5,10" at the end of a
// line and "kg" at the start of the next read as two values, "Mâle-" above "castré" as a cut word.
// Spaces become no-break spaces and a hyphen is joined to what follows (a word joiner, drawn as
// nothing), so the line breaks only between the parts.
std::optional<QString> keptTogether(std::optional<QString> part)
{
    // Works on one part before the joining, so the space after each comma stays an ordinary one
    // where the line may break; an absent part stays absent.
    if (part) {
        part->replace(QLatin1Char(' '), QChar(0x00A0));
        part->replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
    }
    return part;
}

} // namespace

std::optional<double> patientDetailsWeight(const Patient& patient)
{
    if (const auto* liveStock = dynamic_cast<const LiveStock*>(&patient)) {
        return liveStock->averageWeight();
    }
    // Whatever is not LiveStock is taken to be an Animal without a check; a further kind of
    // patient would need its own branch before this cast.
    const QList<AnimalWeight>& weights = static_cast<const Animal&>(patient).weights();
    const AnimalWeight* best = nullptr;
    for (const AnimalWeight& entry : weights) {
        // In this loop best is set only from dated entries, so its date can be read. With
        // weighings of 3 May, no date, 7 May and 7 May again, the third is chosen: the second 7
        // May is not later.
        if (entry.date && (!best || *entry.date > *best->date)) {
            best = &entry;
        }
    }
    if (!best && !weights.isEmpty()) {
        best = &weights.last();
    }
    // The chosen weighing may itself lack a weight; then the result is empty, and no older
    // weighing steps in.
    return best ? best->weight : std::nullopt;
}

PatientDetailsContent patientDetailsContent(const Patient& patient, const IntlFormatter::Clock& clock)
{
    std::optional<DateTime> date;
    if (const auto* animal = dynamic_cast<const Animal*>(&patient)) {
        // An unset birthday leaves the date empty, and the age drops out of the subtitle.
        if (!animal->birthday().isUnsetDay()) {
            date = animal->birthday();
        }
    } else {
        date = static_cast<const LiveStock&>(patient).stablingDate();
    }
    const std::optional<double> weight = patientDetailsWeight(patient);
    PatientDetailsContent content;
    content.glyph = icon(patient.speciesReference());
    content.title = patient.name();
    // The breed is not kept together and may wrap; the age and weight formatters run only when
    // their value exists.
    content.subtitle = joinPresent({
        patient.breedReference().name(),
        keptTogether(date ? std::optional(IntlFormatter::formatAge(date->toQDateTime(), false, clock)) : std::nullopt),
        keptTogether(weight ? std::optional(IntlFormatter::formatWeightShort(*weight)) : std::nullopt),
    });
    return content;
}

PatientOwnerDetailsContent patientOwnerDetailsContent(const PatientOwner& owner)
{
    PatientOwnerDetailsContent content;
    content.initialsFirstName = owner.firstName();
    content.initialsLastName = owner.lastName();
    if (const auto* company = dynamic_cast<const PatientOwnerCompany*>(&owner)) {
        content.title = company->companyName();
    } else {
        content.title = owner.lastName() + QStringLiteral(", ") + owner.firstName();
    }
    content.subtitle = owner.street() + QStringLiteral(", ") + owner.zipCode() + u' ' + owner.city();
    return content;
}

OwnerAndPatient OwnerAndPatient::compute(PatientOwnerPtr owner, const PatientPtr& patient,
                                         std::optional<MovraButtonActionIcon> action, int maxLines,
                                         const IntlFormatter::Clock& clock)
{
    OwnerAndPatient result;
    // Must come before the move below, after which owner must not be read any more.
    result.title = owner ? displayName(*owner) : QString();
    result.owner = std::move(owner);
    result.hasPatient = patient != nullptr;
    result.action = std::move(action);
    result.maxLines = maxLines;
    if (!patient) {
        result.subtitle = L10n::current().customer_details_view_owner_and_patient_no_animals_subtitle();
        result.glyph = glyphs::unknownSpecies;
        return result;
    }
    // With only species and breed known, a patient Rex reads "Rex (Dog, Beagle)".
    const QString details =
        joinPresent({patient->speciesReference().name(), patient->breedReference().name(),
                     keptTogether(displayAge(*patient, clock)), keptTogether(displayLastWeight(*patient)),
                     keptTogether(displayGender(*patient))});
    result.subtitle = patient->name() + QStringLiteral(" (") + details + u')';
    result.glyph = icon(patient->speciesReference());
    return result;
}

QList<SidebarInfo> patientSidebarInfos(const ActionCallback& addWeight, const Patient& patient,
                                       const IntlFormatter::Clock& clock)
{
    const L10nInternal& l10n = L10n::current();
    const MovraButtonActionIcon addWeightAction(sidebar_glyphs::addWeight, addWeight, l10n.tooltip_add_weight());
    // Made once, since an animal without weighings and a population without a usable average show
    // the same bar.
    const SidebarInfo noWeight{sidebar_glyphs::weight, l10n.animal_weight_input_label(), kNoValue, addWeightAction};

    QList<SidebarInfo> infos;
    if (const auto* animal = dynamic_cast<const Animal*>(&patient)) {
        if (animal->birthday().isUnsetDay()) {
            infos << SidebarInfo{sidebar_glyphs::age, l10n.customer_details_view_patient_label_birthdate(), kNoValue,
                                 std::nullopt};
        } else {
            const QString age = IntlFormatter::formatAge(animal->birthday().toQDateTime(), false, clock);
            const QString birthday = DateTimeExtension::formattedDate(animal->birthday().date());
            infos << SidebarInfo{sidebar_glyphs::age, l10n.customer_details_view_patient_label_birthdate(),
                                 l10n.customer_details_view_patient_label_birthdate_subtitle(age, birthday),
                                 std::nullopt};
        }
        if (animal->weights().isEmpty()) {
            infos << noWeight;
        } else {
            // The latest weighing may lack its weight or its date while it is being edited:
            // show what there is.
            const std::optional<DateTime> date = displayLastWeightDate(*animal);
            const QString text =
                joinPresent({displayLastWeight(*animal),
                             date ? std::optional(DateTimeExtension::formattedDate(date->date())) : std::nullopt});
            infos << SidebarInfo{sidebar_glyphs::weight, l10n.animal_weight_input_label(),
                                 text.isEmpty() ? kNoValue : text, addWeightAction};
        }
    } else {
        const auto& liveStock = static_cast<const LiveStock&>(patient);
        // Without a stabling date the bar is left out, whereas an animal without a birthday still
        // gets one with a dash.
        if (const std::optional<DateTime>& stabling = liveStock.stablingDate()) {
            infos << SidebarInfo{sidebar_glyphs::age, l10n.customer_details_view_patient_label_stabling_date(),
                                 IntlFormatter::formatAge(stabling->toQDateTime(), false, clock) +
                                     QStringLiteral(", ") + DateTimeExtension::formattedDate(stabling->date()),
                                 std::nullopt};
        }
        // An average of 0 counts as none. When there is one, the button shows the edit glyph but
        // still runs addWeight.
        if (liveStock.averageWeight() && *liveStock.averageWeight() > 0) {
            infos << SidebarInfo{
                sidebar_glyphs::weight, l10n.animal_identification_population_view_average_weight(),
                displayLastWeight(liveStock).value_or(kNoValue),
                MovraButtonActionIcon(sidebar_glyphs::editWeight, addWeight, l10n.tooltip_add_weight())};
        } else {
            infos << noWeight;
        }
    }
    if (!patient.medicalNotes().isEmpty()) {
        infos << SidebarInfo{sidebar_glyphs::medicalNotes, l10n.customer_details_view_patient_label_medical_notes(),
                             patient.medicalNotes(), std::nullopt};
    }
    return infos;
}

} // namespace movra
