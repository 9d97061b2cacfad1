/*
 * Completes the set of repositories the medical case dialog works with and builds its use cases
 * from them. Members the caller has set stay as they are; completeFrom looks up missing ones from
 * a widget, so it has to run before the use-case factories, which pass on whatever the members
 * hold at that moment.
 */
#include "core/components/features/medical_case_dialog/medical_case_dialog_dependencies.h"

#include "core/components/routes/route_arguments.h"
#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/components/change_stream/change_stream_bloc.h"

namespace movra {

namespace {

template<class T>
void fill(std::shared_ptr<T>& member, const QWidget* from)
{
    if (!member) {
        member = borrowProvided<T>(from);
    }
}

} // namespace

void MedicalCaseDialogDependencies::completeFrom(const QWidget* from)
{
    fill(medicalCare, from);
    fill(patients, from);
    fill(patientOwners, from);
    fill(users, from);
    fill(search, from);
    fill(testGuides, from);
    fill(pdfs, from);
    if (!changeStream) {
        changeStream = findProvided<ChangeStreamBloc>(from);
    }
    // The lambda looks the language up on each call, so a later change of language is picked up;
    // without a settings holder, or once it is destroyed, it yields "en".
    if (!languageCode) {
        QPointer<SettingsCubit> settings = findProvided<SettingsCubit>(from);
        languageCode = [settings] {
            return settings ? settings->state().appSystemLanguage.languageCode : QStringLiteral("en");
        };
    }
}

std::shared_ptr<MedicalCaseUseCase> MedicalCaseDialogDependencies::medicalCaseUseCase() const
{
    return std::make_shared<MedicalCaseUseCase>(medicalCare, patients, patientOwners, users);
}

std::shared_ptr<MedicalTreatmentUseCase> MedicalCaseDialogDependencies::medicalTreatmentUseCase() const
{
    return std::make_shared<MedicalTreatmentUseCase>(medicalCare, patients, patientOwners, users, testGuides);
}

namespace lab_order_routes {

DialogQuery query(const MedicalCaseId& medicalCaseId, const std::optional<MedicalTreatmentId>& treatmentId)
{
    return routes::LabOrderArguments{medicalCaseId, treatmentId}.query();
}

} // namespace lab_order_routes

} // namespace movra
