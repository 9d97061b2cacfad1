/*
 * Builds small lab-result objects for the tests of this directory: single lines, internal and
 * reference-lab treatments, and test guides. The builders return plain values that a test may
 * change before it uses them. Their fixed names, ids and numbers reappear in expected texts, so
 * changing one here changes what the tests must expect.
 */
#pragma once

#include "core/repositories/medical_care/domain/medical_treatment.h"
#include "core/repositories/test_guide/domain/test_guide.h"

#include <QString>

#include <optional>

namespace movra::testing_lab_results {

// Keys left unset are part of the test data, since sorting treats them differently from numbers.
// The group id is wrapped only when given, so a line without one has no group at all.
inline LabResultLine line(QString description, std::optional<qint64> groupKey, std::optional<qint64> sortKey,
                          std::optional<QString> groupId = std::nullopt)
{
    LabResultLine l;
    l.lineDescription = std::move(description);
    l.parameterGroupSortKey = groupKey;
    l.sortKey = sortKey;
    if (groupId) {
        l.parameterGroupId = ParameterGroupReferenceId(*groupId);
    }
    return l;
}

// Defaults to a completed treatment without results. The order number 123 is expected as "0123" in
// the titles and headers.
inline MedicalTreatment internalTreatment(
    QList<LabResult> results = {}, MedicalTreatmentProgressState progress = MedicalTreatmentProgressState::completed)
{
    MedicalTreatment t;
    t.id = MedicalTreatmentId(QStringLiteral("6a1b0c3e-0000-4000-8000-000000000001"));
    t.reason = QStringLiteral("Check-up");
    t.progressState = progress;
    LabOrder order;
    order.orderNumber = QStringLiteral("123");
    order.boxConfiguredName = QStringLiteral("Box A");
    order.labDeviceTypeId = DeviceTypeId(QStringLiteral("device-type"));
    order.labDeviceConfiguredName = QStringLiteral("Analyser");
    order.labReport.name = QStringLiteral("Report");
    LabReportLine reportLine;
    reportLine.parameterShortName = QStringLiteral("ALB");
    order.labReport.labReportLines << reportLine;
    t.variant = MedicalTreatmentInternal{order};
    // The result object is created only for a non-empty list, so an empty list means that no
    // result exists. Tests that write through labOrderResult must therefore pass at least one
    // result.
    if (!results.isEmpty()) {
        LabOrderResult result;
        result.labDeviceTypeId = QStringLiteral("device-type");
        result.labResults = std::move(results);
        t.labOrderResult = result;
    }
    return t;
}

inline TestGuide testGuide(QString id, QString name, QString code)
{
    TestGuide g;
    g.id = TestGuideId(std::move(id));
    g.name = std::move(name);
    g.regionalCode = std::move(code);
    return g;
}

// Barcode and order number are independent, which lets a test set one without the other. Without a
// result type the treatment has no lab result, although its progress is completed.
inline MedicalTreatment externalTreatment(std::optional<LabResultType> resultType, QString barcode,
                                          std::optional<QString> orderNumber)
{
    MedicalTreatment t;
    t.id = MedicalTreatmentId(QStringLiteral("6a1b0c3e-0000-4000-8000-000000000002"));
    t.type = MedicalTreatmentType::referenceLab;
    t.detailedType = MedicalTreatmentDetailedType::referenceLabUnknown;
    t.progressState = MedicalTreatmentProgressState::completed;
    ExternalLabOrder order;
    order.barcode = std::move(barcode);
    order.orderNumber = std::move(orderNumber);
    // Skips t2 on purpose of the title test: a guide with that id can be offered without being
    // part of the order.
    order.testGuideIds = {TestGuideId(QStringLiteral("t1")), TestGuideId(QStringLiteral("t3"))};
    t.variant = MedicalTreatmentExternal{order};
    if (resultType) {
        LabOrderResult result;
        result.labResultType = *resultType;
        LabResult one;
        one.labResultLines << line(QStringLiteral("T4"), std::nullopt, std::nullopt);
        result.labResults << one;
        t.labOrderResult = result;
    }
    return t;
}

} // namespace movra::testing_lab_results
