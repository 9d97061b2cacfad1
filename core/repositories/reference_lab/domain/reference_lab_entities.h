#pragma once

#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QString>

#include <optional>

namespace movra {

// Who receives the reference lab's invoice.
enum class InvoiceRecipientType { practice, owner };
enum class ReferenceLabAccountStatus { active, inactive };

// "InvoiceRecipientType.owner", "ReferenceLabAccountStatus.active".
QString toString(InvoiceRecipientType value);
QString toString(ReferenceLabAccountStatus value);

// A lab order sent to a reference laboratory.
struct ExternalLabOrder
{
    ExternalLabOrderId id;
    // A new order carries the patient's TypedAnimalId; a read order a plain PatientId. Only the
    // text is kept here, as the wire has no flag for it.
    PatientId patientId;
    PatientOwnerId patientOwnerId;
    UserId vetId;
    QString reason;
    QList<TestGuideId> testGuideIds;
    DateTime sampleExtractionDateUtc;
    bool isEmergency = false;
    QString barcode;
    InvoiceRecipientType invoiceRecipient = InvoiceRecipientType::practice;
    std::optional<QString> orderNotes;
    std::optional<QString> orderNumber;
    std::optional<ReferenceLabBreedId> referenceLabBreedId;
    ReferenceLabSpeciesId referenceLabSpeciesId;
    ReferenceLabId referenceLabId;
    std::optional<QString> prePrintedBarcode;

    bool operator==(const ExternalLabOrder&) const = default;
};

struct ReferenceLab
{
    // The one lab whose orders use pre-printed barcode labels.
    static QString prePrintedBarcodeLabId() { return QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"); }

    ReferenceLabId id;
    QString name;
    QString code;
    QString street;
    QString zipCode;
    QString city;
    QString country;

    bool hasPrePrintedBarcode() const { return id.value() == prePrintedBarcodeLabId(); }

    bool operator==(const ReferenceLab&) const = default;
};

// The practice's account at one reference lab.
struct ReferenceLabClient
{
    ReferenceLabClientNumber referenceLabClientNumber;
    ReferenceLabId referenceLabId;
    TenantId tenantId;
    ReferenceLabAccountStatus status = ReferenceLabAccountStatus::active;
    QString languageCode;
    ReferenceLab referenceLab;

    bool operator==(const ReferenceLabClient&) const = default;
};

struct ReferenceLabBreed
{
    ReferenceLabBreedId id;
    // The backend's preselection for the patient.
    bool isSelected = false;

    bool operator==(const ReferenceLabBreed&) const = default;
};

struct ReferenceLabSpecies
{
    ReferenceLabSpeciesId id;
    bool isSelected = false;
    QList<ReferenceLabBreed> breeds;

    bool operator==(const ReferenceLabSpecies&) const = default;
};

struct Currency
{
    QString code;
    QString symbol;

    static Currency euro() { return {QStringLiteral("EUR"), QStringLiteral("€")}; }

    bool operator==(const Currency&) const = default;
};

struct Price
{
    Currency currency;
    double listPrice = 0.0;
    double petOwnerListPrice = 0.0;

    bool operator==(const Price&) const = default;
};

} // namespace movra
