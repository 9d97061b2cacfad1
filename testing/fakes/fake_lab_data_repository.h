/*
 * Lets a test play the source of lab results: the two history reads, the parameter settings and
 * the unit change each go to a separate FakeCall. The overrides are not coroutines themselves;
 * they hand on their by-value arguments and return the FakeCall's task, whose coroutine keeps its
 * own hold on the call's state. A pending answer can therefore still arrive after this object is
 * destroyed.
 */
#pragma once

// Lab results of treatments, each call scriptable and recorded.

#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeLabDataRepository : public LabDataRepository
{
public:
    // Both history reads have the same types, so only the separate fields tell them apart;
    // scripting one leaves the other failing as unscripted.
    FakeCall<LabHistory, MedicalTreatmentId> onReadLabDeviceOrderResultHistoryForTreatment{
        QStringLiteral("LabDataRepository::readLabDeviceOrderResultHistoryForTreatment")};
    FakeCall<LabHistory, MedicalTreatmentId> onReadCriticalLabOrderResultHistoryForTreatment{
        QStringLiteral("LabDataRepository::readCriticalLabOrderResultHistoryForTreatment")};
    // There are no arguments to record, so a call adds an empty tuple and count() is what a test
    // can check. An empty list given to returns() is a success, while an unscripted call is a
    // failure.
    FakeCall<QList<ParameterConfiguration>> onReadParameterConfiguration{
        QStringLiteral("LabDataRepository::readParameterConfiguration")};
    FakeCall<LabProfileParameterReferenceId, LabProfileParameterReferenceId, UnitType> onUpdateParameterConfiguration{
        QStringLiteral("LabDataRepository::updateParameterConfiguration")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        onReadLabDeviceOrderResultHistoryForTreatment.after(delay);
        onReadCriticalLabOrderResultHistoryForTreatment.after(delay);
        onReadParameterConfiguration.after(delay);
        onUpdateParameterConfiguration.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        return onReadLabDeviceOrderResultHistoryForTreatment.answered() +
               onReadCriticalLabOrderResultHistoryForTreatment.answered() + onReadParameterConfiguration.answered() +
               onUpdateParameterConfiguration.answered();
    }

    QCoro::Task<Result<LabHistory>> readLabDeviceOrderResultHistoryForTreatment(MedicalTreatmentId id) override
    {
        return onReadLabDeviceOrderResultHistoryForTreatment(std::move(id));
    }
    QCoro::Task<Result<LabHistory>> readCriticalLabOrderResultHistoryForTreatment(MedicalTreatmentId id) override
    {
        return onReadCriticalLabOrderResultHistoryForTreatment(std::move(id));
    }
    QCoro::Task<Result<QList<ParameterConfiguration>>> readParameterConfiguration() override
    {
        return onReadParameterConfiguration();
    }
    QCoro::Task<Result<LabProfileParameterReferenceId>> updateParameterConfiguration(
        LabProfileParameterReferenceId parameterId, UnitType unit) override
    {
        return onUpdateParameterConfiguration(std::move(parameterId), std::move(unit));
    }
};

} // namespace movra::testing
