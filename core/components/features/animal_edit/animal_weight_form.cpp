/*
 * Builds the weight inputs for a single animal and for a population. An edit in a row produces a
 * copy of that row with one value replaced, which goes to the cubit; the cubit's state change then
 * renders the rows again and hands the complete list to the caller. The row widgets therefore show
 * what the cubit holds and keep no edits of their own. The population form runs the same loop with
 * one text, which it reads into a number before passing it on. Both forms close their cubit on
 * destruction.
 */
#include "core/components/features/animal_edit/animal_weight_form.h"

#include "core/common/wall_clock.h"
#include "core/components/forms/form_grid.h"
#include "core/design/choice/movra_checkbox.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/validators.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/formatter/intl_formatter.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// A weighing of 0 kg (or less) is no weighing: the save would drop it, so the field says so
// before. Text that is no number at all is the format check's to report.
class PositiveWeightValidator : public Validator
{
public:
    PositiveWeightValidator()
        : Validator(L10n::current().animal_weight_input_positive_error_message(), ValidationState::error)
    {
    }
    // Missing or blank text passes, since whether a value is needed is for RequiredValidator to
    // decide. Text that reads as 0 or -3 fails, text that reads as 4 passes, and text that
    // readWeightValue() cannot read passes too.
    bool isValid(const QVariant& value) const override
    {
        const std::optional<QString> text = validatorText(value);
        if (!text || text->trimmed().isEmpty()) {
            return true;
        }
        const std::optional<double> kilograms = readWeightValue(*text);
        return !kilograms || *kilograms > 0.0;
    }
};

// The required check joins only when the row has data, so an untouched empty row raises no
// complaint. As the rule is fixed at construction, a change of `required` needs a new validator.
MovraFormValidator weightValidator(bool required)
{
    ValidatorList further;
    if (required) {
        further.append(std::make_shared<RequiredValidator>(L10n::current().common_field_validation_error_message()));
    }
    further.append(std::make_shared<PositiveWeightValidator>());
    return MovraFormValidator::weight(L10n::current().phone_input_field_error_message(), further);
}

MovraFormValidator weighingDayValidator(bool required)
{
    // The format check and the past-date check share this one format, so both read the typed day
    // the same way.
    const DateTimeFormat format = DateTimeFormats::dateFormat();
    ValidatorList further;
    if (required) {
        further.append(std::make_shared<RequiredValidator>(L10n::current().common_field_validation_error_message()));
    }
    further.append(std::make_shared<PastDateValidator>(format, std::make_shared<SystemClock>(),
                                                       L10n::current().common_past_date_field_error_message(),
                                                       ValidationState::error));
    return MovraFormValidator::date(format, DateValidator::defaultMessage(format), further);
}

} // namespace

AnimalWeightInput::AnimalWeightInput(const AnimalWeightField& row,
                                     std::function<void(const AnimalWeightField&)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_row(row)
    , m_onChanged(std::move(onChanged))
{
    const auto& texts = L10n::current();
    m_weight = MovraTextFormField::weight(
        row.value, texts.animal_weight_input_label(),
        [this](const QString& text) {
            // Hands out a copy and leaves m_row alone; m_row changes only in setRow(). The owner
            // has to pass the accepted row back, or a date typed after a weight would be sent
            // along with the old weight.
            if (m_onChanged) {
                m_onChanged(m_row.withValue(text));
            }
        },
        weightDisplayFormatter(), weightValidator(row.hasData()));
    m_weight->setObjectName(QStringLiteral("animalWeightInputKey"));
    m_date = MovraTextFormField::date(
        row.date, texts.animal_weight_date_label(),
        [this](const QString& text) {
            if (m_onChanged) {
                m_onChanged(m_row.withDate(text));
            }
        },
        dateDisplayFormatter(DateTimeFormats::dateFormat()), weighingDayValidator(row.hasData()));
    m_date->setObjectName(QStringLiteral("animalWeightDateInputKey"));
    m_estimated = new MovraCheckboxFormField(estimatedOptions(), texts.animal_weight_estimated_checkbox_content());
    m_estimated->setObjectName(QStringLiteral("animalWeightEstimateKey"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        formGrid({FormCell{m_weight, 12, 4, 4}, FormCell{m_date, 12, 4, 4}, FormCell{m_estimated, 12, 4, 4}}));
}

// The option carries the flag's value inside it, so a changed flag needs a fresh list from here
// rather than a setter call.
MovraFormFieldOptions AnimalWeightInput::estimatedOptions() const
{
    MovraFormFieldOption option;
    option.label = L10n::current().common_estimated_label();
    option.value = m_row.isEstimated;
    option.onChanged = OptionCallback([this](bool value) {
        if (m_onChanged) {
            m_onChanged(m_row.withEstimated(value));
        }
    });
    return {option};
}

void AnimalWeightInput::setRow(const AnimalWeightField& row)
{
    // Both comparisons need the old row, so they come before m_row is overwritten.
    const bool requiredChanged = row.hasData() != m_row.hasData();
    const bool estimatedChanged = row.isEstimated != m_row.isEstimated;
    // Must precede the calls below: applyValidators() and estimatedOptions() read m_row, not the
    // argument.
    m_row = row;
    m_weight->setTextValue(row.value);
    m_date->setTextValue(row.date);
    if (requiredChanged) {
        applyValidators();
    }
    if (estimatedChanged) {
        m_estimated->setOptions(estimatedOptions());
    }
}

// The form field and the text field inside it each hold a validator. Both are replaced together so
// that they agree on whether an empty value is allowed.
void AnimalWeightInput::applyValidators()
{
    m_weight->setValidator(weightValidator(m_row.hasData()));
    m_weight->textField()->setValidator(weightValidator(m_row.hasData()));
    m_date->setValidator(weighingDayValidator(m_row.hasData()));
    m_date->textField()->setValidator(weighingDayValidator(m_row.hasData()));
}

AnimalWeightForm::AnimalWeightForm(const std::optional<QList<AnimalWeightField>>& weights,
                                   std::function<void(const QList<AnimalWeightField>&)> onChanged, bool shouldAddWeight,
                                   std::function<QDate()> today, QWidget* parent)
    : QWidget(parent)
    , m_cubit(new AnimalWeightCubit(std::move(today), this))
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("animalWeightForm"));
    // Filled before subscribe(), so the starting rows are not reported to onChanged as an edit,
    // and before the list is created, which takes its item count from this state.
    m_cubit->setWeights(weights);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto build = [this](QWidget* parent, int index) -> QWidget* {
        const QList<AnimalWeightField>& rows = m_cubit->state().weights;
        auto* input = new AnimalWeightInput(rows.value(index), [this, index](const AnimalWeightField& row) {
            m_cubit->updateAnimalWeight(index, row);
        });
        // The list owns the row widgets and may destroy them; the QPointer then turns null instead
        // of dangling.
        m_rows.append(input);
        std::function<void()> onDelete;
        // The last remaining row gets no delete action: with one row onDelete stays empty, with
        // two both rows have it. The captured index stays right because a changed row count makes
        // render() rebuild the rows.
        if (rows.size() > 1) {
            onDelete = [this, index] { m_cubit->deleteAnimalWeight(index); };
        }
        return new MovraInputHighlightListItem(std::nullopt, onDelete, L10n::current().tooltip_delete_weight(), input,
                                               parent);
    };
    m_list = new MovraInputHighlightList(
        static_cast<int>(m_cubit->state().weights.size()), build, L10n::current().animal_weight_input_label(),
        [this] { m_cubit->addAnimalWeight(); }, shouldAddWeight, this);
    layout->addWidget(m_list);
    m_cubit->subscribe(this, [this](const AnimalWeightState&, const AnimalWeightState& current) {
        // The widgets are brought up to date first, so onChanged finds the form already showing
        // the new rows.
        render();
        if (m_onChanged) {
            m_onChanged(current.weights);
        }
    });
}

AnimalWeightForm::~AnimalWeightForm()
{
    // The cubit is a child object and is deleted only in the QWidget destructor, after m_rows and
    // m_onChanged are gone. Closing it here comes while the members its subscription uses still
    // exist.
    m_cubit->close();
}

QList<AnimalWeightInput*> AnimalWeightForm::rows() const
{
    QList<AnimalWeightInput*> rows;
    for (const auto& row : m_rows) {
        if (row) {
            rows.append(row);
        }
    }
    return rows;
}

void AnimalWeightForm::render()
{
    const QList<AnimalWeightField>& weights = m_cubit->state().weights;
    // Destroyed rows go first, because both loops below dereference the pointers without a check.
    m_rows.removeIf([](const QPointer<AnimalWeightInput>& row) { return row.isNull(); });
    if (weights.size() != m_list->itemCount()) {
        // The list builds its rows afresh (and moves the focus).
        for (auto& row : m_rows) {
            row->hide();
        }
        // Has to happen before setItemCount(), whose build callback appends the new inputs to
        // m_rows. Cleared afterwards, the form would lose track of them.
        m_rows.clear();
        m_list->setItemCount(static_cast<int>(weights.size()));
        return;
    }
    // With an unchanged count the existing widgets are updated in place, so the field being typed
    // in is not replaced under the user.
    for (int i = 0; i < m_rows.size() && i < weights.size(); ++i) {
        m_rows[i]->setRow(weights[i]);
    }
}

void AnimalWeightForm::setWeights(const std::optional<QList<AnimalWeightField>>& weights)
{
    // The widgets are not touched here; a state change reaches them through the subscription and
    // render().
    m_cubit->setWeights(weights);
}

AnimalWeightPopulationForm::AnimalWeightPopulationForm(std::optional<double> averageWeight,
                                                       std::function<void(std::optional<double>)> onChanged,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_cubit(new AnimalWeightPopulationCubit(this))
    , m_given(averageWeight)
{
    setObjectName(QStringLiteral("animalWeightPopulationForm"));
    const QString text = averageWeight ? formatWeightValue(*averageWeight) : QString();
    // Set before subscribe(), so the given average is not reported back as a change.
    m_cubit->updateAverageWeight(text);
    m_field = MovraTextFormField::weight(
        text, L10n::current().animal_identification_population_view_average_weight(),
        [this](const QString& typed) { m_cubit->updateAverageWeight(typed); }, weightDisplayFormatter(),
        weightValidator(false));
    m_field->setObjectName(QStringLiteral("animalAverageWeightInput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    m_cubit->subscribe(this, [this, onChanged = std::move(onChanged)](const AnimalWeightPopulationState&,
                                                                      const AnimalWeightPopulationState& current) {
        m_field->setTextValue(current.averageWeight);
        if (onChanged) {
            onChanged(readWeightValue(current.averageWeight.value_or(QString())));
        }
    });
}

AnimalWeightPopulationForm::~AnimalWeightPopulationForm()
{
    m_cubit->close();
}

void AnimalWeightPopulationForm::setAverageWeight(std::optional<double> averageWeight)
{
    // The dialog echoes what was typed: keep the text while it reads as that weight.
    const auto shown = readWeightValue(m_cubit->state().averageWeight.value_or(QString()));
    m_given = averageWeight;
    // Two empty optionals are equal as well. Unreadable text is reported as nothing, and when that
    // nothing comes back the half-typed text stays. Text with a trailing zero that reads as 4.5
    // likewise survives an echoed 4.5, while 5.0 replaces it.
    if (shown == averageWeight) {
        return;
    }
    m_cubit->updateAverageWeight(averageWeight ? formatWeightValue(*averageWeight) : QString());
}

} // namespace movra
