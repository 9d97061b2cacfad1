#pragma once

#include "core/bloc/state_holder.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"

#include <QString>

#include <optional>

namespace movra {

// The kind of a recipient row: one of the customer's stored addresses or any other address.
enum class EmailInputType { patientOwner, anotherRecipient };

QString emailInputTypeLabel(EmailInputType type);

// Where a recipient stands in the sending: not sent yet, accepted by the backend, refused by
// the backend, or not sendable (empty or malformed address). Only accepted rows are skipped
// when the user sends again.
enum class RecipientDelivery { pending, sent, failed, invalid };

struct EMailInputState
{
    EmailInputType emailInputType = EmailInputType::anotherRecipient;
    EMail email;
    RecipientDelivery delivery = RecipientDelivery::pending;

    bool operator==(const EMailInputState& other) const
    {
        return emailInputType == other.emailInputType && email == other.email && email.localId == other.email.localId &&
               delivery == other.delivery;
    }
};

// "address (type)": the address with the display name of its type.
QString emailLabel(const EMail& email);

// A non-empty address that the design system's e-mail check accepts.
bool isSendableAddress(const QString& address);

// The small state holder of one recipient row.
class EMailInputCubit : public Cubit<EMailInputState>
{
public:
    explicit EMailInputCubit(EMailInputState initial, QObject* parent = nullptr)
        : Cubit<EMailInputState>(std::move(initial), parent)
    {
    }

    // Nothing keeps the row's e-mail.
    void updateEmail(const std::optional<EMail>& mail);
    void updateDisplayableAddress(const QString& text);
    // A new kind empties the address; the same kind changes nothing.
    void updateEmailInputType(EmailInputType type);
    // Takes the row as the dialog now holds it (after the customer was read again, say).
    void adopt(const EMailInputState& row) { emitState(row); }
};

} // namespace movra
