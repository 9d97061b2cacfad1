#pragma once

#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace movra {

// A document rendered by the backend: its bytes and the file name the backend chose. Nothing
// here writes it anywhere; the caller decides where (and under which safe name) it goes.
// A plain value without equality.
struct ExternalLabPDF
{
    QString fileName;
    QByteArray data;
};

// The backend accepted a result e-mail.
struct ExternalLabSendLabResultEmail
{
};

class ExternalLabPdfRepository
{
public:
    virtual ~ExternalLabPdfRepository() = default;
    // The order document of a reference-lab treatment.
    virtual QCoro::Task<Result<ExternalLabPDF>> createLabOrderPDF(QString languageCode,
                                                                  MedicalTreatmentId treatmentId) = 0;
    virtual QCoro::Task<Result<ExternalLabPDF>> createLabResultPdf(QString languageCode,
                                                                   MedicalTreatmentId treatmentId) = 0;
};

class ExternalLabSendLabResultEmailRepository
{
public:
    virtual ~ExternalLabSendLabResultEmailRepository() = default;
    // One recipient per call.
    virtual QCoro::Task<Result<ExternalLabSendLabResultEmail>> sendLabResultEmail(
        QString additionalNotes, QString emailAddress, QString attachmentFileName, QString languageCode,
        MedicalTreatmentId treatmentId, UserId vetId) = 0;
};

} // namespace movra
