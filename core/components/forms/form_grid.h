#pragma once

#include "core/design/grid/grid.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace movra {

// One cell of a form part: the widget and its spans for small, medium and large displays.
struct FormCell
{
    QWidget* widget;
    int small = 12;
    std::optional<int> medium;
    std::optional<int> large;
};

// The cells on the 12-column grid, wrapping left to right (the form part's own grid container,
// so it lays out wherever the dialog places it); wrapped lines stand `runSpacing` apart, which a
// form that stacks its groups further apart sets to its own gap.
GridContainer* formGrid(const QList<FormCell>& cells, QWidget* parent = nullptr, double runSpacing = 8.0);

// Keeps a field at most `width` wide on medium and large displays; on a small display it takes
// its cell's whole width, as every field of a form there does. Follows the window's size class.
void limitWidthAboveSmall(QWidget* field, int width);

} // namespace movra

#include "core/design/text_fields/movra_text_form_field.h"

namespace movra {

// A text field whose frame takes up every typed text at once, so the form validates what the
// user sees even before the dialog hands the value back; then the config's callback runs.
MovraTextFormField* followingTextField(MovraTextFormFieldConfig config, QWidget* parent = nullptr);

// Such a field of a form, named `objectName` so that tests and the focus order find it.
MovraTextFormField* namedTextField(const QString& objectName, const QString& label, const QString& value, bool enabled,
                                   std::function<void(const QString&)> onChanged,
                                   std::optional<MovraFormValidator> validator);

} // namespace movra
