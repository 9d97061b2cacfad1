#pragma once

#include <QPointer>
#include <QWidget>

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_cubit.h"

#include <functional>
#include <optional>

class QVBoxLayout;

namespace movra {

class MovraTextFormField;

// A text field bound to one value of the dialog's state: it shows what the state holds and
// hands every typed text to the state holder.
struct BoundTextField
{
    MovraTextFormField* field = nullptr;
    std::function<std::optional<QString>(const AddLaboratoryDeviceState&)> shownText;
    // Numbers show the stored value once it changes, so "0080" ends as "80" and a letter
    // after a number empties the field.
    bool isNumber = false;
    std::optional<QString> lastShown;
};

// "Device data": name and device type.
class AddLaboratoryDeviceConfigurationForm : public QWidget
{
    Q_OBJECT
public:
    AddLaboratoryDeviceConfigurationForm(AddLaboratoryDeviceCubit& cubit, bool isUpdatePossible,
                                         QWidget* parent = nullptr);

    void update(const AddLaboratoryDeviceState& state);

private:
    AddLaboratoryDeviceCubit& m_cubit;
    BoundTextField m_name;
    QWidget* m_deviceTypes = nullptr;
    QList<LabDevice> m_shownTypes;
    std::optional<QString> m_shownType;
};

// "Connection": the fields of the chosen device type's connection class.
class AddLaboratoryDeviceSettingsForm : public QWidget
{
    Q_OBJECT
public:
    // The form shown for a state: none chosen, one per connection class, or nothing at all.
    enum class Kind {
        nonSelected,
        com,
        ip,
        ipWithoutServer,
        ipWithoutClient,
        http,
        httpOneTimePassword,
        folder,
        idexx,
        empty
    };
    static Kind kindFor(const AddLaboratoryDeviceState& state);

    explicit AddLaboratoryDeviceSettingsForm(AddLaboratoryDeviceCubit& cubit, QWidget* parent = nullptr);

    void update(const AddLaboratoryDeviceState& state);
    Kind kind() const { return m_kind; }

private:
    void rebuild(const AddLaboratoryDeviceState& state);
    MovraTextFormField* textField(const QString& label, BoundTextField binding,
                                  std::function<void(const QString&)> onChanged, bool obscure = false,
                                  bool isIp = false);
    QWidget* comPortBox(const AddLaboratoryDeviceState& state);
    MovraSimpleComboBoxParams<int> comPortParams(const AddLaboratoryDeviceState& state);
    MovraSimpleComboBoxParams<int> networkParams(const AddLaboratoryDeviceState& state);
    QWidget* networkBox(const AddLaboratoryDeviceState& state);

    AddLaboratoryDeviceCubit& m_cubit;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    Kind m_kind = Kind::nonSelected;
    bool m_built = false;
    QList<BoundTextField> m_fields;
    QPointer<QWidget> m_comPort;
    std::optional<int> m_shownComPort;
    QPointer<QWidget> m_network;
    std::optional<ServerNetworkType> m_shownNetwork;
    // The values of the last state that had this form, to see a new choice of the same type.
    std::optional<AddLaboratoryDeviceState> m_lastState;
};

} // namespace movra
