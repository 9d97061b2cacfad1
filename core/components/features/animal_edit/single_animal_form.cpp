/*
 * Builds the name inputs of a single animal and switches the lineage name between an add link and
 * an input row. The constructor creates two fixed fields and a slot, and showLineage() fills that
 * slot with the link or the row. Typing goes out through the callbacks, and setValues() writes the
 * dialog's values back into the fields. m_lineageName keeps the last lineage text known here, so
 * that setValues() can tell an outside change from the echo of what was typed.
 */
#include "core/components/features/animal_edit/single_animal_form.h"

#include "core/bloc/safe_post_frame_callback.h"
#include "core/components/forms/form_grid.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/icons/icon_font.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// The required check is attached only on request: the call name gets it, while the passport name
// and the lineage name get no validator here.
MovraTextFormField* nameInput(const QString& objectName, const QString& label, const QString& value,
                              std::function<void(const QString&)> onChanged, bool required)
{
    MovraTextFormFieldConfig config;
    config.label = label;
    config.value = value;
    config.onChanged = std::move(onChanged);
    if (required) {
        config.validator = MovraFormValidator::required(L10n::current().common_field_validation_error_message());
    }
    auto* field = followingTextField(std::move(config));
    field->setObjectName(objectName);
    return field;
}

} // namespace

SingleAnimalForm::SingleAnimalForm(const QString& name, const QString& officialName, const QString& lineageName,
                                   Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_lineageName(lineageName)
{
    const auto& texts = L10n::current();
    m_name = nameInput(QStringLiteral("single-animal-form-name"), texts.single_animal_nickname(), name,
                       m_callbacks.onNameChanged, true);
    m_officialName = nameInput(QStringLiteral("single-animal-form-animal-official-name"),
                               texts.single_animal_passport_name(), officialName, m_callbacks.onOfficialNameChanged,
                               false);
    // The slot stays in the grid for good, so a switch between link and row replaces only its
    // child and leaves the grid and the other two fields alone.
    m_lineageSlot = new QWidget;
    auto* slotLayout = new QVBoxLayout(m_lineageSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(formGrid(
        {FormCell{m_name, 12, 6, 6}, FormCell{m_officialName, 12, 6, 6}, FormCell{m_lineageSlot, 12, 12, 12}}));
    // A lineage name that is already there opens the row, an empty one the link. The focus is not
    // moved while the form is being built.
    showLineage(!lineageName.isEmpty(), false);
}

void SingleAnimalForm::showLineage(bool shown, bool moveFocus)
{
    m_lineageShown = shown;
    // This method also runs from the link's press handler and the row's delete handler, so the old
    // widget may still be on the call stack. It is therefore hidden at once and destroyed later by
    // the event loop.
    if (m_addLink) {
        m_addLink->hide();
        m_addLink->deleteLater();
    }
    if (m_lineageRow) {
        m_lineageRow->hide();
        m_lineageRow->deleteLater();
    }
    // Cleared by hand, because a QPointer turns null only on destruction, which deleteLater()
    // postpones. Until then setValues() would still write into the outgoing field.
    m_lineage = nullptr;
    if (!shown) {
        MovraButtonOptions options;
        options.label = L10n::current().animal_population_name();
        options.iconData = glyphs::add;
        options.onPressed = [this] { showLineage(true, true); };
        m_addLink = MovraButton::link(options, m_lineageSlot);
        m_addLink->setObjectName(QStringLiteral("single-animal-form-add-ancestry-name"));
        m_lineageSlot->layout()->addWidget(m_addLink);
        m_lineageSlot->layout()->setAlignment(m_addLink, Qt::AlignLeft);
        if (moveFocus) {
            // The link can be replaced before the callback runs, so a guarded pointer is captured.
            QPointer<MovraButton> link = m_addLink;
            safePostFrameCallback(this, [link] {
                if (link) {
                    link->setFocus(Qt::OtherFocusReason);
                }
            });
        }
        return;
    }
    // What is typed is this form's own value: the dialog's echo of it is no change, so a field
    // emptied by typing stays (only its delete button takes it away) and keeps the focus.
    m_lineage = nameInput(
        QStringLiteral("single-animal-form-ancestry-name"), L10n::current().single_animal_ancestry_name_label(),
        m_lineageName,
        [this](const QString& text) {
            // Stored before the callback runs: if the dialog answers with setValues(), the text
            // already equals m_lineageName and the row is not rebuilt under the cursor.
            m_lineageName = text;
            if (m_callbacks.onLineageNameChanged) {
                m_callbacks.onLineageNameChanged(text);
            }
        },
        false);
    auto onDelete = [this] {
        m_lineageName.clear();
        if (m_callbacks.onLineageNameChanged) {
            m_callbacks.onLineageNameChanged(QString());
        }
        // The pressed delete button goes away with its row, so the focus moves to the link that
        // takes its place.
        showLineage(false, true);
    };
    m_lineageRow = new MovraInputHighlightListItem(
        std::nullopt, onDelete, L10n::current().tooltip_delete_lineage_name(), m_lineage, m_lineageSlot);
    m_lineageSlot->layout()->addWidget(m_lineageRow);
    if (moveFocus) {
        QPointer<MovraTextFormField> input = m_lineage;
        safePostFrameCallback(this, [input] {
            if (input && input->textField()->editor()) {
                input->textField()->editor()->setFocus(Qt::OtherFocusReason);
            }
        });
    }
}

void SingleAnimalForm::setValues(const QString& name, const QString& officialName, const QString& lineageName)
{
    m_name->setTextValue(name);
    m_officialName->setTextValue(officialName);
    // Compared before m_lineageName is overwritten, or the difference would be lost.
    const bool lineageChanged = lineageName != m_lineageName;
    m_lineageName = lineageName;
    // Switches only when an outside change also alters whether there is a name. With the row
    // showing "Abc", an incoming "" brings back the link and "Xyz" only replaces the text; with
    // the row emptied by typing, an incoming "" is no change and the row stays.
    if (lineageChanged && !lineageName.isEmpty() != m_lineageShown) {
        showLineage(!lineageName.isEmpty(), false);
    } else if (m_lineage) {
        m_lineage->setTextValue(lineageName);
    }
}

} // namespace movra
