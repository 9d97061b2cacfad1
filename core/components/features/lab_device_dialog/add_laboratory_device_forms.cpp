/*
 * Builds the two sections of the lab-device dialog and keeps them in step with the cubit's state.
 * Each field reports a change to the cubit; the resulting state comes back through update, which
 * writes to a widget when its shown value differs. The device-data form has fixed widgets, while
 * the connection form picks a kind from the chosen type's class and rebuilds its fields when that
 * kind changes. Number fields and combo boxes are validated against the stored value, since what
 * they show can differ from what the state holds.
 */
#include "core/components/features/lab_device_dialog/add_laboratory_device_forms.h"

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/forms/form_grid.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/validation/validators.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr int kComboBoxWidth = 300;
constexpr int kGap = 16;

// "Required" judged on the value the state holds, not on the field's text: a number field
// showing a letter holds no number.
class StoredValueRequired : public RequiredValidator
{
public:
    // isSet runs anew at each validation, so the answer follows the state of that moment; it has
    // to stay callable as long as the validator lives.
    explicit StoredValueRequired(std::function<bool()> isSet)
        : RequiredValidator(L10n::current().common_field_validation_error_message())
        , m_isSet(std::move(isSet))
    {
    }
    bool isValid(const QVariant&) const override { return m_isSet && m_isSet(); }

private:
    std::function<bool()> m_isSet;
};

MovraFormValidator requiredText()
{
    return MovraFormValidator(
        ValidatorList{std::make_shared<RequiredValidator>(L10n::current().common_field_validation_error_message())});
}

std::optional<QString> numberText(const std::optional<qint64>& value)
{
    // A missing number becomes an empty string rather than no value: 8080 gives "8080", none gives
    // "". qint64 has room for both the int ports and the quint32 device id.
    return value ? std::optional<QString>(QString::number(*value)) : std::optional<QString>(QString());
}

void refreshField(BoundTextField& binding, const AddLaboratoryDeviceState& state)
{
    if (!binding.field) {
        return;
    }
    const std::optional<QString> value = binding.shownText(state);
    if (binding.isNumber) {
        // A number that did not change leaves the text alone. With no port stored, typing "x" into
        // the empty field keeps the port unset; the shown text is "" as before, so the "x" stays
        // visible for the validator to reject.
        if (value == binding.lastShown) {
            return;
        }
        binding.lastShown = value;
    }
    // The field that reported the change usually shows this text already and is then not written
    // again, which could disturb typing.
    if (binding.field->textField()->text() != value.value_or(QString())) {
        binding.field->setTextValue(value);
    }
}

QVBoxLayout* column(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    return layout;
}

template<class T>
MovraSimpleComboBox<T>* limitedWidthComboBox(typename MovraSimpleComboBox<T>::Params params, QWidget* parent)
{
    auto* box = new MovraSimpleComboBox<T>(std::move(params), parent);
    limitWidthAboveSmall(box, kComboBoxWidth);
    return box;
}

} // namespace

// --- "Device data" ------------------------------------------------------------------------------

AddLaboratoryDeviceConfigurationForm::AddLaboratoryDeviceConfigurationForm(AddLaboratoryDeviceCubit& cubit,
                                                                           bool isUpdatePossible, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setObjectName(QStringLiteral("addLaboratoryDeviceConfigurationForm"));
    const L10nInternal& texts = L10n::current();
    const AddLaboratoryDeviceState& state = cubit.state();
    QVBoxLayout* layout = column(this);

    MovraTextFormFieldConfig name;
    name.label = texts.box_add_labor_device_dialog_configuration_form_name_textfield_label();
    name.value = state.name.value_or(QString());
    name.validator = requiredText();
    // The callbacks may be called after the cubit is gone; the QPointer is then null and they do
    // nothing.
    QPointer<AddLaboratoryDeviceCubit> holder(&cubit);
    name.onChanged = [holder](const QString& text) {
        if (holder) {
            holder->setName(text);
        }
    };
    m_name.field = followingTextField(std::move(name), this);
    m_name.field->setObjectName(QStringLiteral("labDeviceNameField"));
    m_name.shownText = [](const AddLaboratoryDeviceState& s) {
        return std::optional<QString>(s.name.value_or(QString()));
    };
    layout->addWidget(m_name.field);

    if (isUpdatePossible) {
        MovraAlertOptions hint;
        hint.text = texts.box_add_labor_device_dialog_configuration_form_update_possible_info();
        hint.style = AlertStyle::warning;
        auto* alert = new MovraAlert(hint, this);
        alert->setObjectName(QStringLiteral("labDeviceUpdateHint"));
        layout->addWidget(alert);
    }

    MovraSimpleComboBoxParams<QString> types;
    types.label = texts.box_add_labor_device_dialog_configuration_form_name_combobox_label();
    types.onChanged = [holder](const std::optional<MovraComboBoxOption<QString>>& option) {
        if (holder) {
            holder->setSelectedLabDevice(option ? option->value : QString());
        }
    };
    // A type the box does not support cannot be saved, even when an edited device has it.
    types.validator = MovraFormValidator(ValidatorList{std::make_shared<StoredValueRequired>(
        [holder] { return holder && holder->state().selectedLabDevice() != nullptr; })});
    // Starts without options or selection; update at the end of the constructor fills it from the
    // state.
    auto* box = limitedWidthComboBox<QString>(types, this);
    box->setObjectName(QStringLiteral("labDeviceTypeComboBox"));
    m_deviceTypes = box;
    layout->addWidget(box);
    update(state);
}

void AddLaboratoryDeviceConfigurationForm::update(const AddLaboratoryDeviceState& state)
{
    refreshField(m_name, state);
    // An empty identifier and a missing one mean the same here, so both show no selection.
    const std::optional<QString> chosen = state.selectedLabDeviceType && !state.selectedLabDeviceType->isEmpty()
                                              ? state.selectedLabDeviceType
                                              : std::nullopt;
    // Runs on each new state, so the box is refilled just when the types or the choice changed.
    // The property marks the first fill: an empty list with no choice could otherwise look
    // unchanged and be skipped.
    if (state.labDevices == m_shownTypes && chosen == m_shownType && m_deviceTypes->property("built").toBool()) {
        return;
    }
    m_shownTypes = state.labDevices;
    m_shownType = chosen;
    m_deviceTypes->setProperty("built", true);
    // Valid as m_deviceTypes is set once, in the constructor, to a combo box of exactly this type.
    auto* box = static_cast<MovraSimpleComboBox<QString>*>(m_deviceTypes);
    QPointer<AddLaboratoryDeviceCubit> holder(&m_cubit);
    MovraSimpleComboBoxParams<QString> types;
    types.label = L10n::current().box_add_labor_device_dialog_configuration_form_name_combobox_label();
    for (const LabDevice& type : state.labDevices) {
        types.options.append({type.deviceTypeIdentifier, type.deviceTypeIdentifier});
    }
    if (chosen) {
        // The stored type is shown even when it is not among the options, for example on an edited
        // device whose type the box does not support; the validator below then rejects it.
        types.selectedOption = MovraComboBoxOption<QString>{*chosen, *chosen};
    }
    types.onChanged = [holder](const std::optional<MovraComboBoxOption<QString>>& option) {
        if (holder) {
            holder->setSelectedLabDevice(option ? option->value : QString());
        }
    };
    types.validator = MovraFormValidator(ValidatorList{std::make_shared<StoredValueRequired>(
        [holder] { return holder && holder->state().selectedLabDevice() != nullptr; })});
    box->update(types);
}

// --- "Connection" -------------------------------------------------------------------------------

AddLaboratoryDeviceSettingsForm::Kind AddLaboratoryDeviceSettingsForm::kindFor(const AddLaboratoryDeviceState& state)
{
    // Null when nothing is chosen and also when the chosen identifier is not among the supported
    // types; both show the hint to choose a type.
    const LabDevice* type = state.selectedLabDevice();
    if (!type) {
        return Kind::nonSelected;
    }
    switch (type->deviceClass) {
    case DeviceClass::com: return Kind::com;
    case DeviceClass::ip: return Kind::ip;
    case DeviceClass::ipWithoutServer: return Kind::ipWithoutServer;
    case DeviceClass::ipWithoutClient: return Kind::ipWithoutClient;
    case DeviceClass::http: return Kind::http;
    case DeviceClass::httpOneTimePassword: return Kind::httpOneTimePassword;
    case DeviceClass::folder: return Kind::folder;
    case DeviceClass::idexx: return Kind::idexx;
    case DeviceClass::sql:
    case DeviceClass::dteSystemLab: return Kind::empty;
    }
    // Reached for a value outside the enumerators. The switch has no default, so a compiler can
    // warn when a new class is not handled.
    return Kind::empty;
}

AddLaboratoryDeviceSettingsForm::AddLaboratoryDeviceSettingsForm(AddLaboratoryDeviceCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_layout(column(this))
{
    setObjectName(QStringLiteral("addLaboratoryDeviceSettingsForm"));
    update(cubit.state());
}

void AddLaboratoryDeviceSettingsForm::update(const AddLaboratoryDeviceState& state)
{
    const Kind kind = kindFor(state);
    // The kind is compared, not the device type: changing between two types of the same class
    // keeps the widgets, and the cleared values reach them through the refresh below.
    if (!m_built || kind != m_kind) {
        m_kind = kind;
        m_built = true;
        rebuild(state);
        return;
    }
    // By reference, as refreshField records the last shown number in the binding itself.
    for (BoundTextField& binding : m_fields) {
        refreshField(binding, state);
    }
    // The comparison spares the box a new list of 255 options on states that changed something
    // else.
    if (m_comPort && state.comPort != m_shownComPort) {
        m_shownComPort = state.comPort;
        static_cast<MovraSimpleComboBox<int>*>(m_comPort.data())->update(comPortParams(state));
    }
    if (m_network && state.serverNetworkType != m_shownNetwork) {
        m_shownNetwork = state.serverNetworkType;
        static_cast<MovraSimpleComboBox<int>*>(m_network.data())->update(networkParams(state));
    }
}

// Creates a field, ties it to the state through the binding and adds the binding to m_fields, from
// where update refreshes it. isNumber is tested first, so isIp has no effect on a number field.
MovraTextFormField* AddLaboratoryDeviceSettingsForm::textField(const QString& label, BoundTextField binding,
                                                               std::function<void(const QString&)> onChanged,
                                                               bool obscure, bool isIp)
{
    const L10nInternal& texts = L10n::current();
    MovraTextFormFieldConfig config;
    config.label = label;
    config.value = binding.shownText(m_cubit.state()).value_or(QString());
    config.obscure = obscure;
    config.onChanged = std::move(onChanged);
    if (binding.isNumber) {
        QPointer<AddLaboratoryDeviceCubit> holder(&m_cubit);
        auto shownText = binding.shownText;
        // Two checks: the first asks whether the state holds a number, the second judges the typed
        // text. For "abc" no number is stored, the shown text is "" and the first fails; a stored
        // 0 shows as "0" and passes it.
        config.validator = MovraFormValidator(ValidatorList{
            std::make_shared<StoredValueRequired>(
                [holder, shownText] { return holder && shownText(holder->state()).value_or(QString()) != QString(); }),
            std::make_shared<NumberValidator>(texts.phone_input_field_error_message(), ValidationState::error)});
    } else if (isIp) {
        config.validator = MovraFormValidator(ValidatorList{
            std::make_shared<RequiredValidator>(texts.common_field_validation_error_message()),
            std::make_shared<IpValidator>(texts.common_field_ip_validation_error_message(), ValidationState::error)});
    } else {
        config.validator = requiredText();
    }
    binding.field = followingTextField(std::move(config), nullptr);
    binding.lastShown = binding.shownText(m_cubit.state());
    // Appending copies the binding, so field and lastShown must be set before.
    m_fields.append(binding);
    return binding.field;
}

MovraSimpleComboBoxParams<int> AddLaboratoryDeviceSettingsForm::comPortParams(const AddLaboratoryDeviceState& state)
{
    QPointer<AddLaboratoryDeviceCubit> holder(&m_cubit);
    MovraSimpleComboBoxParams<int> params;
    params.label = L10n::current().box_add_lab_device_dialog_settings_form_com_port();
    // Offers 1 to 255, both included. A stored port outside this range is still passed as the
    // selection, since its label comes from the number itself.
    for (int port = 1; port <= 255; ++port) {
        params.options.append({QString::number(port), port});
    }
    if (state.comPort) {
        params.selectedOption = MovraComboBoxOption<int>{QString::number(*state.comPort), *state.comPort};
    }
    params.onChanged = [holder](const std::optional<MovraComboBoxOption<int>>& option) {
        if (holder) {
            holder->setComPort(option ? std::optional<int>(option->value) : std::nullopt);
        }
    };
    params.validator = MovraFormValidator(ValidatorList{
        std::make_shared<StoredValueRequired>([holder] { return holder && holder->state().comPort.has_value(); })});
    return params;
}

QWidget* AddLaboratoryDeviceSettingsForm::comPortBox(const AddLaboratoryDeviceState& state)
{
    // Recorded so that the next update does not fill the box again with the same value. Unlike
    // networkBox, this leaves it to the caller to store the box in its member.
    m_shownComPort = state.comPort;
    auto* box = limitedWidthComboBox<int>(comPortParams(state), nullptr);
    box->setObjectName(QStringLiteral("labDeviceComPort"));
    return box;
}

MovraSimpleComboBoxParams<int> AddLaboratoryDeviceSettingsForm::networkParams(const AddLaboratoryDeviceState& state)
{
    QPointer<AddLaboratoryDeviceCubit> holder(&m_cubit);
    MovraSimpleComboBoxParams<int> params;
    params.label = L10n::current().box_add_lab_device_dialog_settings_form_server_ip();
    for (ServerNetworkType type : kServerNetworkTypes) {
        // The enum travels as an int and is cast back in onChanged, which works as long as the
        // offered values come from kServerNetworkTypes.
        params.options.append({serverNetworkTypeName(type), int(type)});
    }
    if (state.serverNetworkType) {
        params.selectedOption =
            MovraComboBoxOption<int>{serverNetworkTypeName(*state.serverNetworkType), int(*state.serverNetworkType)};
    }
    params.onChanged = [holder](const std::optional<MovraComboBoxOption<int>>& option) {
        if (holder) {
            holder->setServerNetworkType(option ? std::optional<ServerNetworkType>(ServerNetworkType(option->value))
                                                : std::nullopt);
        }
    };
    params.validator = MovraFormValidator(ValidatorList{std::make_shared<StoredValueRequired>(
        [holder] { return holder && holder->state().serverNetworkType.has_value(); })});
    return params;
}

QWidget* AddLaboratoryDeviceSettingsForm::networkBox(const AddLaboratoryDeviceState& state)
{
    m_shownNetwork = state.serverNetworkType;
    auto* box = limitedWidthComboBox<int>(networkParams(state), nullptr);
    box->setObjectName(QStringLiteral("labDeviceNetwork"));
    m_network = box;
    return box;
}

void AddLaboratoryDeviceSettingsForm::rebuild(const AddLaboratoryDeviceState& state)
{
    if (m_content) {
        // Later, as a field of the old form may be the one reporting the change.
        m_content->setObjectName(QString());
        // Detaching also takes the old content out of the layout, so the new one gets its place.
        // It is hidden first, as a widget without a parent is a window of its own.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // textField appends to this list, so the old bindings have to go before a new field is made.
    m_fields.clear();
    // The old boxes live on until their deferred deletion, so the pointers are cleared by hand;
    // update would otherwise go on filling hidden boxes.
    m_comPort = nullptr;
    m_network = nullptr;

    const L10nInternal& texts = L10n::current();
    QPointer<AddLaboratoryDeviceCubit> holder(&m_cubit);
    // These helpers turn a member pointer into a reader or a setter, so a field below names just
    // the state value it shows and the cubit method it calls. A missing text reads as "".
    const auto text = [](std::optional<QString> AddLaboratoryDeviceState::*member) {
        return [member](const AddLaboratoryDeviceState& s) {
            return std::optional<QString>((s.*member).value_or(QString()));
        };
    };
    const auto set = [holder](void (AddLaboratoryDeviceCubit::*setter)(const QString&)) {
        return [holder, setter](const QString& value) {
            if (holder) {
                (holder.data()->*setter)(value);
            }
        };
    };
    // Generic over the member, as the ports are int and the device id is quint32; both are widened
    // to qint64 for numberText.
    const auto number = [](auto member) {
        BoundTextField binding;
        binding.isNumber = true;
        binding.shownText = [member](const AddLaboratoryDeviceState& s) {
            const auto& value = s.*member;
            return numberText(value ? std::optional<qint64>(qint64(*value)) : std::nullopt);
        };
        return binding;
    };
    const auto bound = [](auto shown) {
        BoundTextField binding;
        binding.shownText = shown;
        return binding;
    };

    QList<FormCell> cells;
    const auto full = [&cells](QWidget* widget) { cells.append(FormCell{widget, 12, 12, 12}); };
    // Two half cells add up to one full cell in the last two widths, 6 + 6 = 12, while in the
    // first width each takes all 12.
    const auto half = [&cells](QWidget* widget) { cells.append(FormCell{widget, 12, 6, 6}); };
    const auto ipPart = [&] {
        half(textField(texts.box_add_lab_device_dialog_settings_form_device_ip(),
                       bound(text(&AddLaboratoryDeviceState::ipAddress)), set(&AddLaboratoryDeviceCubit::setIpAddress),
                       false, true));
        half(textField(texts.box_add_lab_device_dialog_settings_form_device_port(),
                       number(&AddLaboratoryDeviceState::devicePort), [holder](const QString& value) {
                           if (holder) {
                               // A text that is not wholly a number in range stores no port: "80a"
                               // gives none, not 80.
                               holder->setDevicePort(parsePort(value));
                           }
                       }));
    };
    const auto serverPart = [&] {
        half(networkBox(state));
        half(textField(texts.box_add_lab_device_dialog_settings_form_lab_server_port(),
                       number(&AddLaboratoryDeviceState::serverPort), [holder](const QString& value) {
                           if (holder) {
                               holder->setServerPort(parsePort(value));
                           }
                       }));
    };

    // Stays null for the kinds that just collect cells, which tells the code after the switch to
    // build the grid.
    QWidget* content = nullptr;
    switch (m_kind) {
    case Kind::nonSelected: {
        content = new QWidget(this);
        QVBoxLayout* layout = column(content);
        MovraAlertOptions info;
        info.text = texts.box_add_labor_ddevice_dialog_settings_form_info();
        info.style = AlertStyle::info;
        auto* alert = new MovraAlert(info, content);
        alert->setObjectName(QStringLiteral("labDeviceChooseTypeInfo"));
        layout->addWidget(alert, 0, Qt::AlignHCenter | Qt::AlignTop);
        break;
    }
    // An empty widget rather than null, so no grid is built and the next rebuild still has content
    // to replace.
    case Kind::empty: content = new QWidget(this); break;
    case Kind::com: {
        content = new QWidget(this);
        QVBoxLayout* layout = column(content);
        m_comPort = comPortBox(state);
        layout->addWidget(m_comPort);
        break;
    }
    case Kind::ip:
        ipPart();
        serverPart();
        break;
    case Kind::ipWithoutServer: ipPart(); break;
    case Kind::ipWithoutClient: serverPart(); break;
    case Kind::http:
        full(textField(texts.box_add_lab_device_dialog_settings_form_http(),
                       bound(text(&AddLaboratoryDeviceState::http)), set(&AddLaboratoryDeviceCubit::setHttp)));
        half(textField(texts.box_add_lab_device_dialog_settings_form_user_name(),
                       bound(text(&AddLaboratoryDeviceState::username)), set(&AddLaboratoryDeviceCubit::setUsername)));
        half(textField(texts.box_add_lab_device_dialog_settings_form_password(),
                       bound(text(&AddLaboratoryDeviceState::password)), set(&AddLaboratoryDeviceCubit::setPassword),
                       true));
        break;
    case Kind::httpOneTimePassword:
        half(textField(texts.box_add_lab_device_dialog_settings_form_http(),
                       bound(text(&AddLaboratoryDeviceState::http)), set(&AddLaboratoryDeviceCubit::setHttp)));
        half(textField(texts.box_add_lab_device_dialog_settings_form_password(),
                       bound(text(&AddLaboratoryDeviceState::password)), set(&AddLaboratoryDeviceCubit::setPassword),
                       true));
        break;
    case Kind::folder:
        full(textField(texts.box_add_lab_device_dialog_settings_form_results_directory(),
                       bound(text(&AddLaboratoryDeviceState::resultsDirectory)),
                       set(&AddLaboratoryDeviceCubit::setResultsDirectory)));
        break;
    case Kind::idexx:
        // A quint32 reaches 4294967295, more than an int holds, hence a parser and a setter apart
        // from those of the ports.
        full(textField(texts.box_add_lab_device_dialog_settings_form_device_id(), number(&AddLaboratoryDeviceState::id),
                       [holder](const QString& value) {
                           if (holder) {
                               holder->setId(parseDirectoryDeviceId(value));
                           }
                       }));
        // Shares its state value with the folder kind; choosing another type clears it, so nothing
        // is carried over.
        half(textField(texts.box_add_lab_device_dialog_settings_form_results_directory(),
                       bound(text(&AddLaboratoryDeviceState::resultsDirectory)),
                       set(&AddLaboratoryDeviceCubit::setResultsDirectory)));
        half(textField(texts.box_add_lab_device_dialog_settings_form_request_directory(),
                       bound(text(&AddLaboratoryDeviceState::serverDirectory)),
                       set(&AddLaboratoryDeviceCubit::setServerDirectory)));
        break;
    }
    if (!content) {
        content = formGrid(cells, this);
    }
    content->setObjectName(QStringLiteral("labDeviceConnectionFields"));
    m_layout->addWidget(content);
    m_content = content;
}

} // namespace movra
