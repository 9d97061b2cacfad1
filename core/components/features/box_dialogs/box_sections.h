#pragma once

#include <QWidget>

#include "core/components/features/box_dialogs/box_configuration_cubit.h"
#include "core/components/features/box_dialogs/network_language_settings_cubit.h"
#include "core/components/forms/address/localized_country.h"

#include <functional>

namespace movra {

class MovraMessageBox;
class MovraTextFormField;
template<class T>
class MovraSimpleComboBox;

// The name and serial number of a box. In the edit dialog the serial number is fixed and no
// state is passed on; otherwise every new state goes to `onStateChanged`.
class BoxConfigurationSection : public QWidget
{
    Q_OBJECT
public:
    BoxConfigurationSection(BoxConfigurationCubit* cubit, bool isEdit,
                            std::function<void(const BoxConfigurationState&)> onStateChanged = {},
                            QWidget* parent = nullptr);

    MovraTextFormField* nameField() const { return m_name; }
    MovraTextFormField* serialNumberField() const { return m_serialNumber; }

private:
    MovraTextFormField* m_name = nullptr;
    MovraTextFormField* m_serialNumber = nullptr;
};

// The field groups of the network and display settings, each bound to the state holder.
class BoxNetworkFields : public QObject
{
    Q_OBJECT
public:
    explicit BoxNetworkFields(NetworkLanguageSettingsCubit* cubit, QObject* parent = nullptr);

    QWidget* ipAddressSubnetMask();
    QWidget* gatewayDns();
    QWidget* countryLanguage();
    QWidget* timezone();

    MovraTextFormField* ipAddressField() const { return m_ipAddress; }
    MovraTextFormField* subnetMaskField() const { return m_subnetMask; }
    MovraTextFormField* gatewayField() const { return m_gateway; }
    MovraTextFormField* dnsField() const { return m_dns; }
    MovraSimpleComboBox<LocalizedCountry>* countryField() const { return m_country; }
    MovraSimpleComboBox<BoxLanguageEntity>* languageField() const { return m_language; }
    MovraSimpleComboBox<BoxTimezone>* timezoneField() const { return m_timezone; }

private:
    MovraTextFormField* ipField(const QString& objectName, const QString& label, const QString& value,
                                std::function<void(const QString&)> onChanged);
    void syncChoices();

    NetworkLanguageSettingsCubit* m_cubit;
    MovraTextFormField* m_ipAddress = nullptr;
    MovraTextFormField* m_subnetMask = nullptr;
    MovraTextFormField* m_gateway = nullptr;
    MovraTextFormField* m_dns = nullptr;
    MovraSimpleComboBox<LocalizedCountry>* m_country = nullptr;
    MovraSimpleComboBox<BoxLanguageEntity>* m_language = nullptr;
    MovraSimpleComboBox<BoxTimezone>* m_timezone = nullptr;
    bool m_syncQueued = false;
};

// The create dialog's second step: network, then display, in one form; every new state goes to
// `onStateChanged`.
class BoxNetworkLanguageSection : public QWidget
{
    Q_OBJECT
public:
    BoxNetworkLanguageSection(NetworkLanguageSettingsCubit* cubit,
                              std::function<void(const NetworkLanguageSettingsState&)> onStateChanged,
                              QWidget* parent = nullptr);
    BoxNetworkFields* fields() const { return m_fields; }

private:
    BoxNetworkFields* m_fields;
};

// The edit dialog's network section (the four addresses).
class BoxNetworkSettingsSection : public QWidget
{
    Q_OBJECT
public:
    explicit BoxNetworkSettingsSection(NetworkLanguageSettingsCubit* cubit, QWidget* parent = nullptr);
    BoxNetworkFields* fields() const { return m_fields; }

private:
    BoxNetworkFields* m_fields;
};

// The edit dialog's display section (country, language, time zone) in its own form.
class BoxLanguageSection : public QWidget
{
    Q_OBJECT
public:
    explicit BoxLanguageSection(NetworkLanguageSettingsCubit* cubit, QWidget* parent = nullptr);
    BoxNetworkFields* fields() const { return m_fields; }

private:
    BoxNetworkFields* m_fields;
};

// "Are these network settings correct?" with the four addresses: "Yes, save" closes with
// true, "Cancel" without a result.
MovraMessageBox* boxNetworkLanguageSectionValidationMessageBox(const QString& ipAddress, const QString& subnetMask,
                                                               const QString& gateway, const QString& dns,
                                                               QWidget* parent = nullptr);

// Shows the confirmation over `context`; `onConfirmed` runs only for "Yes, save".
void confirmNetworkSettings(QWidget* context, const NetworkLanguageSettingsState& state,
                            std::function<void()> onConfirmed);

} // namespace movra
