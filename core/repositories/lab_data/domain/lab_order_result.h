#pragma once

#include "core/repositories/lab_data/domain/lab_result_line.h"
#include "core/repositories/lab_data/domain/text_element.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QString>

namespace movra {

// The treatment table labels final, archive and additional-demand results as final and the
// other two as partial.
enum class LabResultType {
    finalResult = 0,
    partialResult = 1,
    temporaryResult = 2,
    archiveResult = 3,
    additionalDemand = 4
};

// The unit system of a lab result's values.
enum class LabOrderResultUnit { unknownUnit = 0, conventionalUnit = 1, siUnit = 2 };

// One lab result of a device result.
struct LabResult
{
    QString labResultName;
    DateTime dateTimeUtc;
    LabOrderResultUnit unit = LabOrderResultUnit::unknownUnit;
    QString deviceTypeIdentifier;
    // The curves first, then the scatter plots.
    QList<LabResultChartData> chartData;
    QList<LabResultLine> labResultLines;

    bool operator==(const LabResult&) const = default;
};

// What a lab device delivered for a treatment.
struct LabOrderResult
{
    LabOrderResultId id;
    qint64 number = 0;
    QList<LabResult> labResults;
    DateTime dateTimeUtc;
    // Plain text here, as the device reports it.
    QString labDeviceTypeId;
    DateTime creationDateUtc;
    TransactionId transactionId;
    QString type;
    QString name;
    QString analysisType;
    QString employer;
    QString patientName;
    QString ownerName;
    QList<TextElement> orderNotes;
    LabResultType labResultType = LabResultType::finalResult;

    bool operator==(const LabOrderResult&) const = default;
};

} // namespace movra
