#pragma once

// Qt first: moc cannot parse the standard library's concept headers that come before it.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/bloc/state_holder.h"
#include "core/components/change_stream/change_stream_state.h"
#include "core/components/features/patient_history/domain/patient_history.h"
#include "tulm_api/identifiers/identifiers.h"

#include <memory>
#include <optional>

namespace movra {

class DialogRoute;
class LabDataRepository;
class MedicalCareRepository;
class MedicalTreatmentsCubit;
class OmbrixCubit;

// The repositories Ombrix reads from; those left empty are taken from above the widget.
struct OmbrixRepositories
{
    std::shared_ptr<LabDataRepository> labData;
    std::shared_ptr<MedicalCareRepository> medicalCare;
    // Its reconnections make the panel read again; found above the panel when not given.
    StateHolder<ChangeStreamState>* changeStream = nullptr;

    OmbrixRepositories orProvidedAbove(const QWidget* from) const;
};

// One bordered history graph per parameter, or an alert when there is none; the title row only
// where asked (the side panel of a large display).
class CriticalHistoryList : public QWidget
{
    Q_OBJECT
public:
    CriticalHistoryList(const PatientHistory& history, bool showTitle, QWidget* parent = nullptr);
};

// Rebuilt from every state of its Ombrix state holder: progress while reading, the history when
// there is one, otherwise (a failure too) the no-data alert.
class OmbrixView : public QWidget
{
    Q_OBJECT
public:
    explicit OmbrixView(OmbrixCubit& cubit, QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }

private:
    void rebuild();

    OmbrixCubit& m_cubit;
    QWidget* m_current = nullptr;
};

// Owns the Ombrix state holder of one treatment, starts its read and shows it.
class OmbrixHost : public QWidget
{
    Q_OBJECT
public:
    OmbrixHost(MedicalTreatmentId treatmentId, OmbrixRepositories repositories, QWidget* parent = nullptr);
    ~OmbrixHost() override;

    OmbrixCubit* cubit() const { return m_cubit; }
    OmbrixView* view() const { return m_view; }

private:
    OmbrixCubit* m_cubit = nullptr;
    OmbrixView* m_view = nullptr;
};

// The side panel beside the timeline: follows the timeline's active treatment. The same
// treatment keeps its state holder; another one gets a new state holder and a new read.
class OmbrixWrapper : public QWidget
{
    Q_OBJECT
public:
    OmbrixWrapper(MedicalTreatmentsCubit& timeline, OmbrixRepositories repositories = {}, QWidget* parent = nullptr);

    // The host of the active treatment; null while none is active.
    OmbrixHost* host() const { return m_host; }

private:
    void show(const std::optional<MedicalTreatmentId>& active);

    OmbrixRepositories m_repositories;
    QWidget* m_current = nullptr;
    QPointer<OmbrixHost> m_host;
    std::optional<MedicalTreatmentId> m_shown;
};

// Ombrix of one treatment as a dialog (small and medium displays).
class OmbrixPage : public QWidget
{
    Q_OBJECT
public:
    OmbrixPage(MedicalTreatmentId treatmentId, OmbrixRepositories repositories, QWidget* parent = nullptr);

    OmbrixHost* host() const { return m_host; }

    // Opens the dialog over the window of `context`; its route completes when it is closed.
    static DialogRoute* show(QWidget* context, MedicalTreatmentId treatmentId, OmbrixRepositories repositories);

private:
    OmbrixHost* m_host = nullptr;
};

} // namespace movra
