/*
 * Builds the common parts of a form: cells laid out on the grid, fields with a limited width, and
 * text fields that keep up with typing.
 */
#include "core/components/forms/form_grid.h"

#include "core/design/theme/toolkit_theme.h"

namespace movra {

GridContainer* formGrid(const QList<FormCell>& cells, QWidget* parent, double runSpacing)
{
    return GridContainer::builder(
        [&cells, runSpacing](QWidget*, const GridConfig&) {
            QList<GridItem*> items;
            for (const FormCell& cell : cells) {
                items << new GridItem(cell.small, cell.medium, cell.large, cell.widget);
            }
            return new GridWrap(items, runSpacing);
        },
        parent);
}

void limitWidthAboveSmall(QWidget* field, int width)
{
    auto* watcher = new DisplaySizeWatcher(field);
    const auto apply = [field, width](DisplaySize size) {
        // QWIDGETSIZE_MAX is Qt's default maximum, so on a small display the limit is lifted
        // altogether.
        field->setMaximumWidth(size == DisplaySize::small ? QWIDGETSIZE_MAX : width);
    };
    // Applied once by hand for the current size; the connection only covers later changes.
    apply(watcher->current());
    QObject::connect(watcher, &DisplaySizeWatcher::changed, field, apply);
}

} // namespace movra

namespace movra {

MovraTextFormField* followingTextField(MovraTextFormFieldConfig config, QWidget* parent)
{
    // The callback must be in the config before the field exists, so it reaches the field through
    // this holder, which is filled after construction. Until then, and after the field is deleted,
    // the pointer is null and only the caller's callback runs.
    auto self = std::make_shared<QPointer<MovraTextFormField>>();
    config.onChanged = [self, onChanged = std::move(config.onChanged)](const QString& text) {
        if (*self) {
            (*self)->setTextValue(text);
        }
        if (onChanged) {
            onChanged(text);
        }
    };
    auto* field = new MovraTextFormField(std::move(config), parent);
    *self = field;
    return field;
}

MovraTextFormField* namedTextField(const QString& objectName, const QString& label, const QString& value, bool enabled,
                                   std::function<void(const QString&)> onChanged,
                                   std::optional<MovraFormValidator> validator)
{
    MovraTextFormFieldConfig config;
    config.label = label;
    config.value = value;
    config.isEnabled = enabled;
    config.onChanged = std::move(onChanged);
    config.validator = std::move(validator);
    // Made without a parent, so the caller has to place it in a layout or a parent that owns it.
    auto* field = followingTextField(std::move(config));
    field->setObjectName(objectName);
    return field;
}

} // namespace movra
