/*
 * Builds the form sections of the box dialogs and the message box that asks the user to confirm
 * the network values. Fields start from the state of a cubit and report each edit back to it.
 * BoxNetworkFields creates the network, country, language and timezone inputs, and three sections
 * arrange them in different groupings. The combo boxes are also updated from later states, through
 * one listener that syncChoices() sets up. Each form is attached to a form key from the cubit's
 * state, which ties the fields on screen to the validation of the step.
 */
#include "core/components/features/box_dialogs/box_sections.h"

#include "core/bloc/state_binding.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/forms/form_grid.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/bare_column.h"
#include "core/design/text/movra_text.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/validators.h"
#include "kivo_localization/l10n.h"

#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace movra {

namespace {

// One limit for the country, language and timezone boxes, so that they match each other.
constexpr int kChoiceWidth = 300;
// The field groups stand this far apart, and so do two fields of one group that a narrow dialog
// puts one under the other: every row of the form keeps one rhythm.
constexpr int kGroupSpacing = 16;

MovraFormValidator requiredValidator()
{
    return MovraFormValidator::required(L10n::current().common_field_validation_error_message());
}

// Combines two checks with a message each: one for a missing entry and one for text that is not an
// IP address. ipField() gives it to the address, subnet mask, gateway and DNS alike, so none of
// the four may stay empty.
MovraFormValidator ipValidator()
{
    const L10nInternal& l10n = L10n::current();
    return MovraFormValidator(ValidatorList{
        std::make_shared<RequiredValidator>(l10n.common_field_validation_error_message()),
        std::make_shared<IpValidator>(l10n.common_field_ip_validation_error_message(), ValidationState::error)});
}

// The form widget named by `key`: its fields are validated together on request.
QWidget* formFor(const FormKey& key, QWidget* parent)
{
    auto* form = new QWidget(parent);
    form->setObjectName(QStringLiteral("boxForm"));
    // The key belongs to the cubit's state, so validation asked for through the key reaches this
    // widget. Fields must be placed inside it to take part.
    key.attach(form);
    return form;
}

QWidget* headline(const QString& text)
{
    auto* label = new MovraText(MovraTextDef::headlineLarge(text));
    return label;
}

// Keeps only the id and the name. countryParams() uses the id to find the full entity again once
// an option is chosen.
LocalizedCountry localizedCountry(const CountryEntity& country)
{
    // The box settings never choose a state: the option carries none.
    return LocalizedCountry{country.reference.id().value(), country.reference.name(), false};
}

} // namespace

// --- configuration ----------------------------------------------------------------------------

BoxConfigurationSection::BoxConfigurationSection(BoxConfigurationCubit* cubit, bool isEdit,
                                                 std::function<void(const BoxConfigurationState&)> onStateChanged,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("boxConfigurationSection"));
    const L10nInternal& l10n = L10n::current();
    const BoxConfigurationState& state = cubit->state();
    // The callbacks hold a guarded pointer, so the cubit may be destroyed before the fields;
    // typing then does nothing.
    QPointer<BoxConfigurationCubit> holder(cubit);

    QWidget* form = formFor(state.formKey, this);
    MovraTextFormFieldConfig name;
    name.label = l10n.box_add_labor_device_dialog_configuration_form_name_textfield_label();
    name.value = state.name;
    name.validator = requiredValidator();
    name.onChanged = [holder](const QString& text) {
        if (holder) {
            holder->updateName(text);
        }
    };
    m_name = followingTextField(std::move(name));
    m_name->setObjectName(QStringLiteral("boxNameField"));

    MovraTextFormFieldConfig serial;
    serial.label = l10n.tavrin_box_dialog_configuration_serial_number_title();
    serial.value = state.serialNumber.value();
    serial.validator = requiredValidator();
    // For an existing box only the name can be edited; the serial number is shown but locked.
    serial.isEnabled = !isEdit;
    serial.onChanged = [holder](const QString& text) {
        if (holder) {
            holder->updateSerialNumber(BoxSerialNumber(text));
        }
    };
    m_serialNumber = followingTextField(std::move(serial));
    m_serialNumber->setObjectName(QStringLiteral("boxSerialNumberField"));

    bareColumn(form)->addWidget(formGrid({FormCell{m_name, 12, 6, 6}, FormCell{m_serialNumber, 12, 6, 6}}));
    bareColumn(this)->addWidget(form);

    // For an existing box onStateChanged is not used even if it was given: there is no listener
    // and no first call.
    if (!isEdit && onStateChanged) {
        listenTo<BoxConfigurationState>(
            *cubit, this, [onStateChanged](const BoxConfigurationState&, const BoxConfigurationState& current) {
                onStateChanged(current);
            });
        // The dialog mirrors the step from its first frame.
        onStateChanged(state);
    }
}

// --- network and display fields ---------------------------------------------------------------

BoxNetworkFields::BoxNetworkFields(NetworkLanguageSettingsCubit* cubit, QObject* parent)
    : QObject(parent)
    , m_cubit(cubit)
{
}

// Common to the four network inputs: label, starting text and callback differ, while the validator
// stays the same.
MovraTextFormField* BoxNetworkFields::ipField(const QString& objectName, const QString& label, const QString& value,
                                              std::function<void(const QString&)> onChanged)
{
    MovraTextFormFieldConfig config;
    config.label = label;
    config.value = value;
    config.validator = ipValidator();
    config.onChanged = std::move(onChanged);
    auto* field = followingTextField(std::move(config));
    field->setObjectName(objectName);
    return field;
}

// Each call creates new fields and points the members at them, so a second call would leave the
// fields of the first without a member. The same holds for the other methods that build a group.
QWidget* BoxNetworkFields::ipAddressSubnetMask()
{
    const L10nInternal& l10n = L10n::current();
    QPointer<NetworkLanguageSettingsCubit> holder(m_cubit);
    const NetworkLanguageSettingsState& state = m_cubit->state();
    m_ipAddress = ipField(QStringLiteral("boxIpAddressField"),
                          l10n.tavrin_box_dialog_network_language_ip_address_title(), state.ipAddress,
                          [holder](const QString& text) {
                              if (holder) {
                                  holder->updateIpAddress(text);
                              }
                          });
    m_subnetMask = ipField(QStringLiteral("boxSubnetMaskField"),
                           l10n.tavrin_box_dialog_network_language_subnet_mask_title(), state.subnetMask,
                           [holder](const QString& text) {
                               if (holder) {
                                   holder->updateSubnetMask(text);
                               }
                           });
    return formGrid({FormCell{m_ipAddress, 12, 6, 6}, FormCell{m_subnetMask, 12, 6, 6}}, nullptr, kGroupSpacing);
}

QWidget* BoxNetworkFields::gatewayDns()
{
    const L10nInternal& l10n = L10n::current();
    QPointer<NetworkLanguageSettingsCubit> holder(m_cubit);
    const NetworkLanguageSettingsState& state = m_cubit->state();
    m_gateway = ipField(QStringLiteral("boxGatewayField"), l10n.tavrin_box_dialog_network_language_gateway_title(),
                        state.gateway, [holder](const QString& text) {
                            if (holder) {
                                holder->updateGateway(text);
                            }
                        });
    m_dns = ipField(QStringLiteral("boxDnsField"), l10n.tavrin_box_dialog_network_language_dns_title(), state.dns,
                    [holder](const QString& text) {
                        if (holder) {
                            holder->updateDns(text);
                        }
                    });
    return formGrid({FormCell{m_gateway, 12, 6, 6}, FormCell{m_dns, 12, 6, 6}}, nullptr, kGroupSpacing);
}

namespace {

// Describes the whole combo box for one state. It serves both to create the box and, from
// syncChoices(), to update it, so options, selection and callback cannot drift apart between the
// two. The option carries a LocalizedCountry but the cubit needs a CountryEntity, so onChanged
// translates back by id.
MovraSimpleComboBoxParams<LocalizedCountry> countryParams(const NetworkLanguageSettingsState& state,
                                                          QPointer<NetworkLanguageSettingsCubit> holder)
{
    MovraSimpleComboBoxParams<LocalizedCountry> params;
    params.label = L10n::current().tavrin_box_dialog_network_language_country_title();
    for (const CountryEntity& country : state.countries) {
        const LocalizedCountry shown = localizedCountry(country);
        params.options.append({shown.translatedName, shown});
    }
    // Without a country in the state, selectedOption stays unset and no choice is handed to the
    // box.
    if (state.country) {
        const LocalizedCountry shown = localizedCountry(*state.country);
        params.selectedOption = MovraComboBoxOption<LocalizedCountry>{shown.translatedName, shown};
    }
    params.validator = requiredValidator();
    params.onChanged = [holder](const std::optional<MovraComboBoxOption<LocalizedCountry>>& choice) {
        if (!holder) {
            return;
        }
        // A cleared choice is passed on as no country, so that the state does not keep one the box
        // has dropped.
        if (!choice) {
            holder->updateCountry(std::nullopt);
            return;
        }
        // Searches the cubit's list of this moment, which may have been replaced since the options
        // were built. If A and B were offered and B is chosen, the entity of B goes to the cubit;
        // if the list now holds only A, the loop ends without a match.
        for (const CountryEntity& country : holder->state().countries) {
            if (country.reference.id().value() == choice->value.id) {
                holder->updateCountry(country);
                return;
            }
        }
        // The chosen id is no longer in the list, so the country is cleared instead of leaving the
        // earlier one in the state.
        holder->updateCountry(std::nullopt);
    };
    return params;
}

// Unlike a country, the option carries the full entity, so a choice goes to the cubit without a
// search. A cleared choice becomes no language.
MovraSimpleComboBoxParams<BoxLanguageEntity> languageParams(const NetworkLanguageSettingsState& state,
                                                            QPointer<NetworkLanguageSettingsCubit> holder)
{
    MovraSimpleComboBoxParams<BoxLanguageEntity> params;
    params.label = L10n::current().tavrin_box_dialog_network_language_language_title();
    for (const BoxLanguageEntity& language : state.boxLanguages) {
        params.options.append({language.reference.name(), language});
    }
    if (state.boxLanguage) {
        params.selectedOption =
            MovraComboBoxOption<BoxLanguageEntity>{state.boxLanguage->reference.name(), *state.boxLanguage};
    }
    params.validator = requiredValidator();
    params.onChanged = [holder](const std::optional<MovraComboBoxOption<BoxLanguageEntity>>& choice) {
        if (holder) {
            holder->updateBoxLanguage(choice ? std::optional<BoxLanguageEntity>(choice->value) : std::nullopt);
        }
    };
    return params;
}

// The cubit is given only the reference of a timezone, not the entity. The selection therefore
// comes from currentBoxTimezone(), and onChanged passes on just the reference of the chosen
// option.
MovraSimpleComboBoxParams<BoxTimezone> timezoneParams(const NetworkLanguageSettingsState& state,
                                                      QPointer<NetworkLanguageSettingsCubit> holder)
{
    MovraSimpleComboBoxParams<BoxTimezone> params;
    params.label = L10n::current().tavrin_box_dialog_network_language_timezone_title();
    for (const BoxTimezone& timezone : state.boxTimezones) {
        params.options.append({timezone.reference.name(), timezone});
    }
    // With no current timezone the selection stays unset, although the options are still listed.
    if (const std::optional<BoxTimezone> current = state.currentBoxTimezone()) {
        params.selectedOption = MovraComboBoxOption<BoxTimezone>{current->reference.name(), *current};
    }
    params.validator = requiredValidator();
    params.onChanged = [holder](const std::optional<MovraComboBoxOption<BoxTimezone>>& choice) {
        if (holder) {
            holder->updateBoxTimezoneReference(choice ? std::optional<BoxTimezoneReference>(choice->value.reference)
                                                      : std::nullopt);
        }
    };
    return params;
}

} // namespace

// The boxes are created from the present state; later states reach them through syncChoices(). The
// raw pointers handed to the grid are also kept in members, because the listener needs them for
// its updates.
QWidget* BoxNetworkFields::countryLanguage()
{
    QPointer<NetworkLanguageSettingsCubit> holder(m_cubit);
    m_country = new MovraSimpleComboBox<LocalizedCountry>(countryParams(m_cubit->state(), holder));
    m_country->setObjectName(QStringLiteral("boxCountryField"));
    limitWidthAboveSmall(m_country, kChoiceWidth);
    m_language = new MovraSimpleComboBox<BoxLanguageEntity>(languageParams(m_cubit->state(), holder));
    m_language->setObjectName(QStringLiteral("boxLanguageField"));
    limitWidthAboveSmall(m_language, kChoiceWidth);
    syncChoices();
    return formGrid({FormCell{m_country, 12, 12, 6}, FormCell{m_language, 12, 12, 6}}, nullptr, kGroupSpacing);
}

QWidget* BoxNetworkFields::timezone()
{
    QPointer<NetworkLanguageSettingsCubit> holder(m_cubit);
    m_timezone = new MovraSimpleComboBox<BoxTimezone>(timezoneParams(m_cubit->state(), holder));
    m_timezone->setObjectName(QStringLiteral("boxTimezoneField"));
    limitWidthAboveSmall(m_timezone, kChoiceWidth);
    // Each of the two combo box groups asks for this itself, so that it follows the state even
    // when built alone. When both are built, the second request does nothing.
    syncChoices();
    return formGrid({FormCell{m_timezone, 12, 12, 12}}, nullptr, kGroupSpacing);
}

// The choices follow the state (new lists, a choice made or cleared). A combo box reports its
// choice from inside its own handler, so the state is handed back once that has finished.
void BoxNetworkFields::syncChoices()
{
    // The flag is set once and not reset here: it says that the listener exists, not that an
    // update is waiting. Without it, a section with both groups would listen twice and update each
    // box twice per change.
    if (m_syncQueued) {
        return;
    }
    m_syncQueued = true;
    listenTo<NetworkLanguageSettingsState>(
        *m_cubit, this,
        [this](const NetworkLanguageSettingsState& previous, const NetworkLanguageSettingsState& current) {
            // A new list counts as a change even when the choice stays the same, because the
            // options have to be rebuilt. The flags are separate so that choosing a language, for
            // example, leaves an unchanged country or timezone box alone.
            const bool countryChanged = previous.countries != current.countries || previous.country != current.country;
            const bool languageChanged = previous.boxLanguages != current.boxLanguages ||
                                         previous.boxLanguage != current.boxLanguage;
            const bool timezoneChanged = previous.boxTimezones != current.boxTimezones ||
                                         previous.boxTimezoneReference != current.boxTimezoneReference;
            // The same cubit also holds the network values, so typing an IP address emits states
            // too. These end here and queue nothing.
            if (!countryChanged && !languageChanged && !timezoneChanged) {
                return;
            }
            // The queued call runs later from the event loop, when this object or its cubit may be
            // gone, so both are checked again there.
            QPointer<BoxNetworkFields> self(this);
            QMetaObject::invokeMethod(
                this,
                [self, countryChanged, languageChanged, timezoneChanged] {
                    if (!self || !self->m_cubit) {
                        return;
                    }
                    QPointer<NetworkLanguageSettingsCubit> holder(self->m_cubit);
                    // Read when the call runs, not captured when it was queued. If the country
                    // changes to A and then to B before the event loop gets its turn, both calls
                    // show B and no outdated choice is put back.
                    const NetworkLanguageSettingsState& state = self->m_cubit->state();
                    // countryLanguage() sets up the listener before timezone() has built its box,
                    // so each box is checked on its own.
                    if (countryChanged && self->m_country) {
                        self->m_country->update(countryParams(state, holder));
                    }
                    if (languageChanged && self->m_language) {
                        self->m_language->update(languageParams(state, holder));
                    }
                    if (timezoneChanged && self->m_timezone) {
                        self->m_timezone->update(timezoneParams(state, holder));
                    }
                },
                Qt::QueuedConnection);
        });
}

// --- sections ---------------------------------------------------------------------------------

BoxNetworkLanguageSection::BoxNetworkLanguageSection(
    NetworkLanguageSettingsCubit* cubit, std::function<void(const NetworkLanguageSettingsState&)> onStateChanged,
    QWidget* parent)
    : QWidget(parent)
    , m_fields(new BoxNetworkFields(cubit, this))
{
    setObjectName(QStringLiteral("boxNetworkLanguageSection"));
    const L10nInternal& l10n = L10n::current();
    // The form starts without a parent because the scroll area takes it over below. All fields
    // hang on the one formKey here, so network and display values are validated together.
    QWidget* form = formFor(cubit->state().formKey, nullptr);
    QVBoxLayout* column = bareColumn(form, kGroupSpacing);
    column->addWidget(headline(l10n.box_add_lab_device_dialog_settings_form_server_ip()));
    column->addWidget(m_fields->ipAddressSubnetMask());
    column->addWidget(m_fields->gatewayDns());
    column->addWidget(headline(l10n.tavrin_box_dialog_network_language_display_language_title()));
    column->addWidget(m_fields->countryLanguage());
    column->addWidget(m_fields->timezone());
    // Takes up spare height, so that the groups stay together at the top of a tall dialog.
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the form take the size of the viewport, so that its rows can use the full width and
    // scrolling starts only when the height is too small.
    scroll->setWidgetResizable(true);
    // Passes ownership of the form to the scroll area. Qt wants the layout of the widget to be in
    // place before this call, so the column is filled first.
    scroll->setWidget(form);
    // The dialog's surface shows through.
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the automatic background of the form on.
    form->setAutoFillBackground(false);
    bareColumn(this)->addWidget(scroll);
    if (onStateChanged) {
        listenTo<NetworkLanguageSettingsState>(
            *cubit, this,
            [onStateChanged](const NetworkLanguageSettingsState&, const NetworkLanguageSettingsState& current) {
                onStateChanged(current);
            });
        // The listener reports changes from now on, so the starting state is handed over directly.
        // Without this call the receiver would know nothing until the first edit.
        onStateChanged(cubit->state());
    }
}

// Shows only the four address inputs. As no combo box is built, syncChoices() does not run and the
// section does not listen to the cubit.
BoxNetworkSettingsSection::BoxNetworkSettingsSection(NetworkLanguageSettingsCubit* cubit, QWidget* parent)
    : QWidget(parent)
    , m_fields(new BoxNetworkFields(cubit, this))
{
    setObjectName(QStringLiteral("boxNetworkSettingsSection"));
    QWidget* form = formFor(cubit->state().formKey, this);
    QVBoxLayout* column = bareColumn(form, kGroupSpacing);
    column->addWidget(m_fields->ipAddressSubnetMask());
    column->addWidget(m_fields->gatewayDns());
    bareColumn(this)->addWidget(form);
}

BoxLanguageSection::BoxLanguageSection(NetworkLanguageSettingsCubit* cubit, QWidget* parent)
    : QWidget(parent)
    , m_fields(new BoxNetworkFields(cubit, this))
{
    setObjectName(QStringLiteral("boxLanguageSection"));
    // This section has a form key of its own, apart from the formKey used for the network inputs,
    // so the two parts can be validated separately. The key is optional: without it no fields are
    // created and the section stays empty.
    if (!cubit->state().languageFormKey) {
        return;
    }
    QWidget* form = formFor(*cubit->state().languageFormKey, this);
    QVBoxLayout* column = bareColumn(form, kGroupSpacing);
    column->addWidget(m_fields->countryLanguage());
    column->addWidget(m_fields->timezone());
    bareColumn(this)->addWidget(form);
}

// --- confirmation -----------------------------------------------------------------------------

MovraMessageBox* boxNetworkLanguageSectionValidationMessageBox(const QString& ipAddress, const QString& subnetMask,
                                                               const QString& gateway, const QString& dns,
                                                               QWidget* parent)
{
    const L10nInternal& l10n = L10n::current();
    // The confirming action closes the dialog with true, while the abort action is given no value.
    // confirmNetworkSettings() relies on this difference.
    auto* box = new MovraMessageBox(
        l10n.tavrin_box_dialog_network_language_validation_message_box_title(),
        networkConfirmationText(ipAddress, subnetMask, gateway, dns), MessageBoxStyle::standard,
        popAction(l10n.tavrin_box_dialog_network_language_validation_message_box_action_confirm(), QVariant(true)),
        popAction(l10n.lab_device_delete_dialog_abort_button()), std::nullopt, parent);
    box->setObjectName(QStringLiteral("boxNetworkConfirmation"));
    return box;
}

void confirmNetworkSettings(QWidget* context, const NetworkLanguageSettingsState& state,
                            std::function<void()> onConfirmed)
{
    // The four texts are copied so that the builder captures just them: it then depends neither on
    // the caller's state reference nor on a copy of the whole state with its lists. The dialog
    // shows the values as they were when the question was asked.
    const QString ipAddress = state.ipAddress;
    const QString subnetMask = state.subnetMask;
    const QString gateway = state.gateway;
    const QString dns = state.dns;
    DialogRoute* route = showMovraDialog(context, [=](QWidget* parent) -> QWidget* {
        return boxNetworkLanguageSectionValidationMessageBox(ipAddress, subnetMask, gateway, dns, parent);
    });
    // If no dialog could be opened, nobody has agreed, so onConfirmed is not called.
    if (!route) {
        return;
    }
    // With `context` as the receiver, Qt drops the connection when that widget is destroyed, so
    // onConfirmed does not run for a widget that is gone.
    QObject::connect(route, &DialogRoute::finished, context, [onConfirmed](const QVariant& result) {
        // Only a result that converts to true counts as consent. An empty result, one of another
        // kind or false ends without a call, and an empty onConfirmed is skipped as well.
        if (result.isValid() && result.canConvert<bool>() && result.toBool() && onConfirmed) {
            onConfirmed();
        }
    });
}

} // namespace movra
