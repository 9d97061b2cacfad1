#pragma once

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/forms/address/address_form_cubit.h"
#include "core/components/forms/address/localized_country.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraTextFormField;

struct AddressFormParams
{
    QString postalCodeLabel;
    QString cityLabel;
    QString stateLabel;
    QString streetAndNumberLabel;
    QString countryLabel;
    bool isCountryEnabled = true;
    QList<LocalizedCountry> countries;
    LocalizedCountry selectedCountry;
    // Shown by every required input except the country choice.
    QString requiredMessage;
    QList<LocalizedCountryState> states;
    std::optional<LocalizedCountryState> selectedState;
    AddressFormCubit::HasStates hasStates;
    std::function<void(const std::optional<LocalizedCountry>&)> onCountryChanged;
    std::function<void(const std::optional<LocalizedCountryState>&)> onStateChanged;
    std::function<void(const QString&)> onStreetAndNumberChanged;
    std::function<void(const QString&)> onCityChanged;
    std::function<void(const QString&)> onPostalCodeChanged;
    QString postalCode;
    QString city;
    QString streetAndNumber;
};

// The address section of an edit dialog: the usual labels and required message, `countries` to
// choose from with `country` chosen, and the states of that country with `state` chosen. The
// values and the change callbacks are left to the dialog.
AddressFormParams editAddressFormParams(const QList<CountryEntity>& countries, const CountryEntity& country,
                                        const std::optional<CountryStateReference>& state);

// One postal address: street, then postal code and city (or city, state and postal code for a
// country with states), then the country. Every keystroke and choice goes to the dialog; the
// layout follows only the country chosen here.
class AddressForm : public QWidget
{
    Q_OBJECT
public:
    explicit AddressForm(AddressFormParams params, QWidget* parent = nullptr);
    ~AddressForm() override;

    AddressFormCubit* cubit() const { return m_cubit; }
    bool showsStateLayout() const { return m_cubit->state().shouldDisplayCountryStateSelection; }

    MovraTextFormField* streetField() const { return m_street; }
    MovraTextFormField* postalCodeField() const { return m_postalCode; }
    MovraTextFormField* cityField() const { return m_city; }
    // Shows street, postal code and city set from outside; a field that already shows its value
    // (typing that the state merely echoes) is left alone, caret and all.
    void showValues(const QString& streetAndNumber, const QString& postalCode, const QString& city);
    MovraSimpleComboBox<LocalizedCountryState>* stateField() const { return m_state; }
    MovraSimpleComboBox<LocalizedCountry>* countryField() const { return m_country; }
    // The grid of the middle row.
    QWidget* middleRow() const { return m_middle; }

private:
    void buildMiddleRow();
    void syncCountrySelection(const std::optional<MovraComboBoxOption<LocalizedCountry>>& choice);
    void syncStateSelection(const std::optional<MovraComboBoxOption<LocalizedCountryState>>& choice);

    AddressFormParams m_params;
    AddressFormCubit* m_cubit;
    MovraSimpleComboBoxParams<LocalizedCountry> m_countryParams;
    MovraSimpleComboBoxParams<LocalizedCountryState> m_stateParams;
    QWidget* m_middleHost = nullptr;
    QWidget* m_middle = nullptr;
    MovraTextFormField* m_street = nullptr;
    MovraTextFormField* m_postalCode = nullptr;
    MovraTextFormField* m_city = nullptr;
    MovraSimpleComboBox<LocalizedCountryState>* m_state = nullptr;
    MovraSimpleComboBox<LocalizedCountry>* m_country = nullptr;
};

} // namespace movra
