/*
 * Completes a set of box repositories: those the caller gave are kept, the missing ones are looked
 * up from the context widget.
 */
#include "core/components/features/box_dialogs/box_dialog_dependencies.h"

#include "core/bloc/provider_scope.h"

namespace movra {

namespace {

template<class T>
std::shared_ptr<T> orProvided(std::shared_ptr<T> given, const QWidget* context)
{
    // Borrowed: the provider outlives every dialog.
    return given ? given : borrowProvided<T>(context);
}

} // namespace

BoxDialogDependencies BoxDialogDependencies::completedFrom(const QWidget* context) const
{
    // Filled by position, so the order must match the struct's members.
    return {orProvided(boxes, context), orProvided(countries, context), orProvided(boxLanguages, context),
            orProvided(boxTimezones, context)};
}

} // namespace movra
