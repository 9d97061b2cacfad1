#pragma once

#include "core/repositories/lab_data/domain/lab_order.h"
#include "core/repositories/lab_data/domain/lab_order_result.h"
#include "core/repositories/reference_lab/domain/reference_lab_entities.h"
#include "core/common/error_object.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace movra {

enum class MedicalTreatmentType { pointOfCareLab, referenceLab };

enum class MedicalTreatmentDetailedType {
    pointOfCareLabUnknown,
    pointOfCareLabClinicalChemistry,
    pointOfCareLabHematology,
    pointOfCareLabBloodGas,
    pointOfCareLabBloodClotting,
    pointOfCareLabUrine,
    referenceLabUnknown,
    imagingUnknown,
};

enum class MedicalTreatmentProgressState { notStarted, proceeding, partialCompleted, completed };
enum class MedicalTreatmentResultRating { positive, neutral, negative };

// Fixed positions: 10-15 for the point-of-care kinds, 20 reference lab, 30 imaging.
int sortOrder(MedicalTreatmentDetailedType type);
// Compares the sort orders: negative, zero or positive.
int compareTo(MedicalTreatmentDetailedType lhs, MedicalTreatmentDetailedType rhs);

// "MedicalTreatmentType.referenceLab" and so on.
QString toString(MedicalTreatmentType value);
QString toString(MedicalTreatmentDetailedType value);
QString toString(MedicalTreatmentProgressState value);
QString toString(MedicalTreatmentResultRating value);

struct MedicalTreatment;

// A treatment carried out on the practice's own lab devices.
struct MedicalTreatmentInternal
{
    LabOrder labOrder;

    // A new, unsent point-of-care treatment (nil identifier, unread, not started).
    static MedicalTreatment create(LabOrder labOrder, MedicalCaseId medicalCaseId, UserId userId,
                                   TypedAnimalId patientId, PatientOwnerId patientOwnerId, QString reason,
                                   DateTime now = DateTime::currentUtc());

    bool operator==(const MedicalTreatmentInternal&) const = default;
};

// A treatment sent to a reference laboratory.
struct MedicalTreatmentExternal
{
    ExternalLabOrder externalLabOrder;

    struct NewOrder
    {
        InvoiceRecipientType invoiceRecipient = InvoiceRecipientType::practice;
        bool isEmergency = false;
        QList<TestGuideId> testGuideIds;
        MedicalCaseId medicalCaseId;
        std::optional<QString> orderNotes;
        UserId userId;
        TypedAnimalId patientId;
        PatientOwnerId patientOwnerId;
        std::optional<QString> prePrintedBarcode;
        QString reason;
        std::optional<ReferenceLabBreedId> referenceLabBreedId;
        ReferenceLabId referenceLabId;
        ReferenceLabSpeciesId referenceLabSpeciesId;
        DateTime sampleExtractionDateUtc;
    };

    // A new, unsent reference-lab treatment with its order (nil identifiers, empty barcode).
    static MedicalTreatment create(const NewOrder& order, DateTime now = DateTime::currentUtc());

    bool operator==(const MedicalTreatmentExternal&) const = default;
};

// The lab work of a medical case: always exactly one of the two variants.
struct MedicalTreatment
{
    MedicalTreatmentId id;
    MedicalCaseId medicalCaseId;
    PatientOwnerId patientOwnerId;
    TypedAnimalId patientId;
    UserId userId;
    DateTime treatmentDateUtc;
    QString reason;
    std::optional<LabOrderResult> labOrderResult;
    bool unread = false;
    MedicalTreatmentType type = MedicalTreatmentType::pointOfCareLab;
    MedicalTreatmentDetailedType detailedType = MedicalTreatmentDetailedType::pointOfCareLabUnknown;
    MedicalTreatmentResultRating resultRating = MedicalTreatmentResultRating::positive;
    MedicalTreatmentProgressState progressState = MedicalTreatmentProgressState::notStarted;
    std::variant<MedicalTreatmentInternal, MedicalTreatmentExternal> variant;

    bool isInternal() const { return std::holds_alternative<MedicalTreatmentInternal>(variant); }
    bool isExternal() const { return std::holds_alternative<MedicalTreatmentExternal>(variant); }
    // The order of the variant; null for the other variant.
    const LabOrder* labOrder() const;
    const ExternalLabOrder* externalLabOrder() const;

    // A result with at least one lab result.
    bool isResultPresent() const { return labOrderResult && !labOrderResult->labResults.isEmpty(); }

    // Earlier first, then by the detailed type's sort order, then by identifier text (UTF-16
    // code units). Negative, zero or positive.
    int compareTo(const MedicalTreatment& other) const;

    bool operator==(const MedicalTreatment&) const = default;
};

// A treatment of a kind the application cannot show (imaging). Not a failure value: the
// repository that meets it while mapping turns it into an UnknownFailure.
class UnknownMedicalTreatmentTypeError : public std::exception, public ErrorObject
{
public:
    explicit UnknownMedicalTreatmentTypeError(const QString& wireName);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }
    QString toString() const override { return QStringLiteral("UnknownMedicalTreatmentTypeError: ") + m_message; }
    bool equals(const ErrorObject& other) const override;
    size_t hashCode() const override;

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace movra
