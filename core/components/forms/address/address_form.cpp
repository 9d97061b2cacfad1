/*
 * Builds an address form of three stacked parts: the street, a middle row with city and postal
 * code, and the country. m_params doubles as the live copy of the values: field handlers store
 * each change there before telling the caller. A country choice also goes to the cubit, whose
 * state decides whether the middle row has a state combo box; when that flips, buildMiddleRow()
 * replaces the row and fills it from m_params. Values from outside enter through showValues(), and
 * editAddressFormParams() prepares the parameters for an existing address.
 */
#include "core/components/forms/address/address_form.h"

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/forms/form_grid.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

namespace movra {
namespace {

constexpr double kOverlayHeight = 300;

MovraTextFormField* requiredText(const QString& objectName, const QString& label, const QString& value,
                                 const QString& message, std::function<void(const QString&)> onChanged)
{
    return namedTextField(objectName, label, value, true, std::move(onChanged), MovraFormValidator::required(message));
}

} // namespace

// The cubit is built from m_params because params has already been moved from; this needs m_params
// to be declared before m_cubit.
AddressForm::AddressForm(AddressFormParams params, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_cubit(new AddressFormCubit(m_params.selectedCountry, m_params.hasStates, this))
{
    // The form remembers what was typed, so the middle row rebuilt for another layout shows it.
    m_street = requiredText(QStringLiteral("streetAndNumberInputKey"), m_params.streetAndNumberLabel,
                            m_params.streetAndNumber, m_params.requiredMessage, [this](const QString& text) {
                                m_params.streetAndNumber = text;
                                if (m_params.onStreetAndNumberChanged) {
                                    m_params.onStreetAndNumberChanged(text);
                                }
                            });

    MovraSimpleComboBoxParams<LocalizedCountry> country;
    country.label = m_params.countryLabel;
    for (const LocalizedCountry& c : std::as_const(m_params.countries)) {
        country.options << MovraComboBoxOption<LocalizedCountry>{c.translatedName, c};
    }
    country.selectedOption =
        MovraComboBoxOption<LocalizedCountry>{m_params.selectedCountry.translatedName, m_params.selectedCountry};
    country.isEnabled = m_params.isCountryEnabled;
    country.overlayHeight = kOverlayHeight;
    country.validator = MovraFormValidator::required();
    country.onChanged = [this](const std::optional<MovraComboBoxOption<LocalizedCountry>>& choice) {
        const std::optional<LocalizedCountry> chosen = choice ? std::optional<LocalizedCountry>(choice->value)
                                                              : std::nullopt;
        m_cubit->updateCountry(chosen);
        // A cleared choice is stored as a default LocalizedCountry, while the caller's handler
        // receives an empty optional.
        m_params.selectedCountry = chosen.value_or(LocalizedCountry{});
        syncCountrySelection(choice);
        if (m_params.onCountryChanged) {
            m_params.onCountryChanged(chosen);
        }
    };
    // A copy is kept because the original is moved into the combo box, and syncCountrySelection()
    // later hands the whole set back with only the selection changed.
    m_countryParams = country;
    m_country = new MovraSimpleComboBox<LocalizedCountry>(std::move(country));
    m_country->setObjectName(QStringLiteral("countryComboBoxKey"));

    // The host holds a fixed place in the outer grid, so the middle row can be swapped without
    // rebuilding the street and country fields.
    m_middleHost = new QWidget;
    auto* middleLayout = new QVBoxLayout(m_middleHost);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    // The first row is built directly, because the subscription below acts only on a change of the
    // flag.
    buildMiddleRow();
    m_cubit->subscribe(this, [this](const AddressFormState& previous, const AddressFormState& current) {
        // Going from one country with states to another leaves the flag true on both sides, so the
        // row and its fields stay.
        if (previous.shouldDisplayCountryStateSelection != current.shouldDisplayCountryStateSelection) {
            buildMiddleRow();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(formGrid(
        {FormCell{m_street, 12, 12, 12}, FormCell{m_middleHost, 12, 12, 12}, FormCell{m_country, 12, 12, 12}}));
}

// The combo boxes report only a choice that differs from the one they were given; the form
// gives each choice back, as the dialog's rebuild would, once the combo box has finished.
void AddressForm::syncCountrySelection(const std::optional<MovraComboBoxOption<LocalizedCountry>>& choice)
{
    // Stored at once but applied later: if A and then B are chosen before the event loop runs,
    // both queued calls pass B, so the last choice wins.
    m_countryParams.selectedOption = choice;
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<QWidget>(m_country)] {
            // Qt drops the queued call when the form itself is gone; the guard covers a combo box
            // destroyed on its own.
            if (guard) {
                m_country->update(m_countryParams);
            }
        },
        Qt::QueuedConnection);
}

void AddressForm::syncStateSelection(const std::optional<MovraComboBoxOption<LocalizedCountryState>>& choice)
{
    m_stateParams.selectedOption = choice;
    QMetaObject::invokeMethod(
        this,
        [this, guard = QPointer<QWidget>(m_state)] {
            // The row may have been rebuilt since the call was queued. The old combo box can still
            // exist, waiting for its deferred deletion, while m_state is null or points to a new
            // one, so only the current box is updated.
            if (guard && guard == m_state) {
                m_state->update(m_stateParams);
            }
        },
        Qt::QueuedConnection);
}

AddressForm::~AddressForm()
{
    // The cubit is a child object, deleted only in the QObject base destructor; it is closed here
    // while the form's own members still exist.
    m_cubit->close();
}

void AddressForm::buildMiddleRow()
{
    // Deletion waits for the event loop, so the old row is hidden first and does not show beside
    // the new one.
    if (m_middle) {
        m_middle->hide();
        m_middle->deleteLater();
    }
    // Only the branch with states sets this again; without the reset it would keep pointing into
    // the row about to be deleted.
    m_state = nullptr;
    // The new fields replace m_postalCode and m_city, so showValues() reaches the row on display
    // and not the discarded one.
    m_postalCode = requiredText(QStringLiteral("postalCodeInput"), m_params.postalCodeLabel, m_params.postalCode,
                                m_params.requiredMessage, [this](const QString& text) {
                                    m_params.postalCode = text;
                                    if (m_params.onPostalCodeChanged) {
                                        m_params.onPostalCodeChanged(text);
                                    }
                                });
    m_city = requiredText(QStringLiteral("cityInput"), m_params.cityLabel, m_params.city, m_params.requiredMessage,
                          [this](const QString& text) {
                              m_params.city = text;
                              if (m_params.onCityChanged) {
                                  m_params.onCityChanged(text);
                              }
                          });
    QList<FormCell> cells;
    if (m_cubit->state().shouldDisplayCountryStateSelection) {
        MovraSimpleComboBoxParams<LocalizedCountryState> state;
        state.label = m_params.stateLabel;
        for (const LocalizedCountryState& s : std::as_const(m_params.states)) {
            state.options << MovraComboBoxOption<LocalizedCountryState>{s.translatedName, s};
        }
        if (m_params.selectedState) {
            state.selectedOption = MovraComboBoxOption<LocalizedCountryState>{m_params.selectedState->translatedName,
                                                                              *m_params.selectedState};
        }
        state.isEnabled = true;
        state.overlayHeight = kOverlayHeight;
        state.validator = MovraFormValidator::required(m_params.requiredMessage);
        state.onChanged = [this](const std::optional<MovraComboBoxOption<LocalizedCountryState>>& choice) {
            m_params.selectedState = choice ? std::optional<LocalizedCountryState>(choice->value) : std::nullopt;
            syncStateSelection(choice);
            if (m_params.onStateChanged) {
                m_params.onStateChanged(m_params.selectedState);
            }
        };
        // Kept for syncStateSelection() before the original is moved into the combo box.
        m_stateParams = state;
        m_state = new MovraSimpleComboBox<LocalizedCountryState>(std::move(state));
        m_state->setObjectName(QStringLiteral("stateComboBox"));
        cells << FormCell{m_city, 12, 12, 4} << FormCell{m_state, 12, 6, 4} << FormCell{m_postalCode, 12, 6, 4};
    } else {
        cells << FormCell{m_postalCode, 12, 3, 3} << FormCell{m_city, 12, 9, 9};
    }
    m_middle = formGrid(cells);
    m_middleHost->layout()->addWidget(m_middle);
}

void AddressForm::showValues(const QString& streetAndNumber, const QString& postalCode, const QString& city)
{
    const auto show = [](MovraTextFormField* field, const QString& value) {
        // A text that is already shown is not written again: after typing 12345, being handed
        // 12345 back leaves the field untouched.
        if (field && field->textField()->lineEdit()->text() != value) {
            field->setTextValue(value);
        }
    };
    show(m_street, streetAndNumber);
    show(m_postalCode, postalCode);
    show(m_city, city);
}

// The labels are read once from the current language, so the parameters must be built again to
// follow a language change. The address texts and change handlers are left for the caller to fill
// in; the form checks each handler before calling it.
AddressFormParams editAddressFormParams(const QList<CountryEntity>& countries, const CountryEntity& country,
                                        const std::optional<CountryStateReference>& state)
{
    const auto& l = L10n::current();
    AddressFormParams p;
    p.postalCodeLabel = l.address_form_zip_code();
    p.cityLabel = l.address_form_city();
    p.stateLabel = l.address_form_state();
    p.streetAndNumberLabel = l.address_form_street_and_house_number();
    p.countryLabel = l.tavrin_box_dialog_network_language_country_title();
    p.requiredMessage = l.common_field_validation_error_message();
    p.isCountryEnabled = true;
    for (const CountryEntity& entry : countries) {
        p.countries << LocalizedCountry::from(entry);
    }
    p.selectedCountry = LocalizedCountry::from(country);
    // The states are those of the given country only, whatever other countries the list offers.
    p.states = localizedStates(country);
    if (state) {
        p.selectedState = LocalizedCountryState::from(*state);
    }
    // The form passes this function to its cubit, so each country entry's own flag gives the
    // answer.
    p.hasStates = [](const LocalizedCountry& entry) { return entry.hasStates; };
    return p;
}

} // namespace movra
