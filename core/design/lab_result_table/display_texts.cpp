/*
 * Fetches each text from the current catalogue at the time of the call, with an English fallback;
 * strings already handed out do not follow a later language change.
 */
#include "core/design/lab_result_table/display_texts.h"

#include "kivo_localization/l10n.h"

namespace movra {

namespace {
QString lookup(QString (L10nInternal::*getter)() const noexcept, const char* english)
{
    if (const L10nInternal* catalogue = L10n::currentOrNull()) {
        return (catalogue->*getter)();
    }
    return QString::fromUtf8(english);
}
} // namespace

QString emptyValueText()
{
    return lookup(&L10nInternal::common_empty_value, "N/A");
}
QString previousColumnTooltip()
{
    return lookup(&L10nInternal::tooltip_action_table_left, "Previous column");
}
QString nextColumnTooltip()
{
    return lookup(&L10nInternal::tooltip_action_table_right, "Next column");
}
QString showDetailsTooltip()
{
    // The key is named for another use; the fallback shows the meaning intended here.
    return lookup(&L10nInternal::tooltip_info_owner_patient, "Show details");
}
QString editTooltip()
{
    return lookup(&L10nInternal::tooltip_edit_medical_treatment, "Edit");
}

} // namespace movra
