#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/components/routes/route_arguments.h"
#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_cubit.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class AddLaboratoryDeviceConfigurationForm;
class AddLaboratoryDeviceSettingsForm;
class DialogRoute;
class MovraAnchorDialog;

// The anchor dialog over the state holder provided above it: the overlay while loading, else
// "Device data" and "Connection", saving, deleting, and the note that someone else deleted the
// device.
class AddLaboratoryDeviceView : public QWidget
{
    Q_OBJECT
public:
    AddLaboratoryDeviceView(AddLaboratoryDeviceCubit& cubit, bool isUpdatePossible,
                            StateHolder<ChangeStreamState>* changeStream, QWidget* parent = nullptr);

    MovraAnchorDialog* dialog() const;
    bool isEditMode() const { return m_cubit.state().editLabDevice.has_value(); }

    // The actions of the dialog's buttons.
    void save(bool reset);
    void confirmDelete();

private:
    void onState(const AddLaboratoryDeviceState& previous, const AddLaboratoryDeviceState& current);
    void showLoading();
    void showDialog(const AddLaboratoryDeviceState& state);
    void close();

    AddLaboratoryDeviceCubit& m_cubit;
    bool m_isUpdatePossible;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_current;
    QPointer<MovraAnchorDialog> m_dialog;
    QPointer<AddLaboratoryDeviceConfigurationForm> m_configuration;
    QPointer<AddLaboratoryDeviceSettingsForm> m_settings;
};

// The route page: owns the state holder and starts loading.
class AddLaboratoryDevicePage : public QWidget
{
    Q_OBJECT
public:
    struct Arguments
    {
        BoxSerialNumber boxSerialNumber;
        QString boxVersion;
        bool isUpdatePossible = false;
        std::optional<LabDeviceId> labDeviceId;
    };

    // Without a repository or change stream, those provided above `parent` are used.
    AddLaboratoryDevicePage(Arguments arguments, std::shared_ptr<LabDeviceRepository> repository,
                            StateHolder<ChangeStreamState>* changeStream, QWidget* parent = nullptr);

    AddLaboratoryDeviceCubit* cubit() const { return m_cubit; }
    AddLaboratoryDeviceView* view() const { return m_view; }

private:
    AddLaboratoryDeviceCubit* m_cubit = nullptr;
    AddLaboratoryDeviceView* m_view = nullptr;
};

class AddLaboratoryDeviceDialog
{
public:
    using Arguments = routes::AddLabDeviceArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;

    // Pushes the route; completes when the dialog has closed (it has no result).
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    static QWidget* build(QWidget* parent, AddLaboratoryDevicePage::Arguments arguments);
};

} // namespace movra
