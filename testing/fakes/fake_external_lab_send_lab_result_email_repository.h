#pragma once

// Lab results sent by e-mail, each request scriptable and recorded.

#include "core/repositories/documents/domain/lab_documents.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeExternalLabSendLabResultEmailRepository : public ExternalLabSendLabResultEmailRepository
{
public:
    FakeCall<ExternalLabSendLabResultEmail, QString, QString, QString, QString, MedicalTreatmentId, UserId>
        onSendLabResultEmail{QStringLiteral("ExternalLabSendLabResultEmailRepository::sendLabResultEmail")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay) { onSendLabResultEmail.after(delay); }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const { return onSendLabResultEmail.answered(); }

    QCoro::Task<Result<ExternalLabSendLabResultEmail>> sendLabResultEmail(QString notes, QString address,
                                                                          QString fileName, QString language,
                                                                          MedicalTreatmentId treatment,
                                                                          UserId vet) override
    {
        return onSendLabResultEmail(std::move(notes), std::move(address), std::move(fileName), std::move(language),
                                    std::move(treatment), std::move(vet));
    }
};

} // namespace movra::testing
