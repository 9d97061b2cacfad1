#pragma once

// Lab results sent by e-mail, each request scriptable and recorded.

#include "core/repositories/documents/domain/lab_documents.h"
#include "testing/fakes/fake_call.h"

#include <utility>

namespace movra::testing {

class FakeExternalLabSendLabResultEmailRepository : public ExternalLabSendLabResultEmailRepository
{
public:
    FakeCall<ExternalLabSendLabResultEmail, QString, QString, QString, QString, MedicalTreatmentId, UserId> onSendLabResultEmail{QStringLiteral("ExternalLabSendLabResultEmailRepository::sendLabResultEmail")};

    QCoro::Task<Result<ExternalLabSendLabResultEmail>> sendLabResultEmail(QString notes, QString address, QString fileName, QString language, MedicalTreatmentId treatment, UserId vet) override { return onSendLabResultEmail(std::move(notes), std::move(address), std::move(fileName), std::move(language), std::move(treatment), std::move(vet)); }
};

} // namespace movra::testing
