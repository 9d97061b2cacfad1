/*
 * Converts lab messages between their protobuf form and the domain structs. A message that
 * contains others hands them to the mapper of that type: a client delegates its lab, a species its
 * breeds. Only orders are also written back to the wire. The mappers keep no state and do not
 * check whether a field was present, so missing data shows up as empty values, not as an error.
 */
#include "core/repositories/reference_lab/data/reference_lab_mappers.h"

#include "tulm_api/conversions/proto_date_time.h"
#include "tulm_api/conversions/proto_values.h"

namespace movra {

namespace {

// Decodes UTF-8. An unset protobuf string and an empty one both arrive here as "" and cannot be
// told apart afterwards.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

std::string wire(const QString& value)
{
    return value.toStdString();
}

} // namespace

QString toString(InvoiceRecipientType value)
{
    return value == InvoiceRecipientType::owner ? QStringLiteral("InvoiceRecipientType.owner")
                                                : QStringLiteral("InvoiceRecipientType.practice");
}

QString toString(ReferenceLabAccountStatus value)
{
    return value == ReferenceLabAccountStatus::inactive ? QStringLiteral("ReferenceLabAccountStatus.inactive")
                                                        : QStringLiteral("ReferenceLabAccountStatus.active");
}

// A getter for an absent submessage returns its default instance, so a missing barcode becomes an
// empty text. The four optional members are always set afterwards, possibly to an empty value: on
// an order read here, test the content and not has_value().
ExternalLabOrder ExternalLabOrderMapper::toEntity(const ExternalLabOrder_LabDataExternalLabServiceDto& dto) const
{
    ExternalLabOrder order;
    order.id = ExternalLabOrderId(text(dto.id()));
    order.patientId = PatientId(text(dto.patient_id()));
    order.patientOwnerId = PatientOwnerId(text(dto.patient_owner_id()));
    order.vetId = UserId(text(dto.vet_id()));
    order.reason = text(dto.reason());
    order.testGuideIds.reserve(dto.lab_profile_ids_size());
    for (const std::string& id : dto.lab_profile_ids()) {
        order.testGuideIds.push_back(TestGuideId(text(id)));
    }
    order.sampleExtractionDateUtc = ProtoTimestamp::toDateTime(dto.sample_extraction_date_utc());
    order.isEmergency = dto.is_emergency();
    order.barcode = text(dto.barcode().value());
    // Enumerations are read with unknown numbers as the first value (the patient owner).
    order.invoiceRecipient = protoEnumOrFirst<InvoiceRecipient>(dto.invoice_recipient()) == RECIPIENT_PATIENT_OWNER
                                 ? InvoiceRecipientType::owner
                                 : InvoiceRecipientType::practice;
    order.orderNotes = text(dto.order_notes().value());
    order.orderNumber = text(dto.order_number());
    order.referenceLabBreedId = ReferenceLabBreedId(text(dto.reference_lab_breed_id()));
    order.referenceLabSpeciesId = ReferenceLabSpeciesId(text(dto.reference_lab_species_id()));
    order.referenceLabId = ReferenceLabId(text(dto.reference_lab_id()));
    order.prePrintedBarcode = text(dto.pre_printed_barcode().value());
    return order;
}

// Inverse of toEntity except for unset optionals: an order number of nullopt goes out as "" and
// comes back as a set, empty one, so such an order no longer compares equal after a round trip.
ExternalLabOrder_LabDataExternalLabServiceDto ExternalLabOrderMapper::toDto(const ExternalLabOrder& order) const
{
    ExternalLabOrder_LabDataExternalLabServiceDto dto;
    dto.set_id(wire(order.id.value()));
    dto.set_patient_id(wire(order.patientId.value()));
    dto.set_patient_owner_id(wire(order.patientOwnerId.value()));
    dto.set_vet_id(wire(order.vetId.value()));
    dto.set_reference_lab_species_id(wire(order.referenceLabSpeciesId.value()));
    dto.set_reference_lab_id(wire(order.referenceLabId.value()));
    dto.set_reason(wire(order.reason));
    dto.set_is_emergency(order.isEmergency);
    dto.set_invoice_recipient(order.invoiceRecipient == InvoiceRecipientType::owner ? RECIPIENT_PATIENT_OWNER
                                                                                    : RECIPIENT_PRACTICE);
    // The message is fresh, so appending sends the ids in list order without clearing first. The
    // mutable_ accessors used below mark their field as present even when the text assigned is
    // empty.
    for (const TestGuideId& id : order.testGuideIds) {
        dto.add_lab_profile_ids(wire(id.value()));
    }
    *dto.mutable_sample_extraction_date_utc() = ProtoDateTime::toTimestamp(order.sampleExtractionDateUtc);
    *dto.mutable_barcode() = ProtoStringValue::toStringValue(order.barcode);
    *dto.mutable_order_notes() = ProtoStringValue::toStringValue(order.orderNotes);
    dto.set_order_number(wire(order.orderNumber.value_or(QString())));
    // This plain string field cannot hold null, so an order without a breed sends an empty id.
    dto.set_reference_lab_breed_id(order.referenceLabBreedId ? wire(order.referenceLabBreedId->value())
                                                             : std::string());
    *dto.mutable_pre_printed_barcode() = ProtoStringValue::toStringValue(order.prePrintedBarcode);
    return dto;
}

// The braces fill ReferenceLab by position. Six of its seven members are plain QStrings, so
// reordering them in the struct would still compile and silently swap texts, such as city and
// country.
ReferenceLab ReferenceLabMapper::toEntity(const ReferenceLab_ReferenceLabServiceDto& dto) const
{
    return {ReferenceLabId(text(dto.id())), text(dto.name()), text(dto.code()),   text(dto.street()),
            text(dto.zip_code()),           text(dto.city()), text(dto.country())};
}

ReferenceLabClient ReferenceLabClientMapper::toEntity(const ReferenceLabClient_ReferenceLabServiceDto& dto) const
{
    ReferenceLabClient client;
    client.referenceLabClientNumber = ReferenceLabClientNumber(text(dto.reference_lab_client_number()));
    client.referenceLabId = ReferenceLabId(text(dto.reference_lab_id()));
    client.tenantId = TenantId(text(dto.tenant_id()));
    // Only ACTIVE gives an active account; every other value reads as inactive.
    client.status = protoEnumOrFirst<AccountStatus>(dto.status()) == ACTIVE ? ReferenceLabAccountStatus::active
                                                                            : ReferenceLabAccountStatus::inactive;
    client.languageCode = text(dto.language_code());
    // A message without a lab yields a ReferenceLab with empty texts. Its id comes from the nested
    // message and is not compared with referenceLabId above.
    client.referenceLab = ReferenceLabMapper{}.toEntity(dto.reference_lab());
    return client;
}

ReferenceLabBreed ReferenceLabBreedMapper::toEntity(const ReferenceLabBreed_LabDataExternalLabServiceDto& dto) const
{
    return {ReferenceLabBreedId(text(dto.id())), dto.is_selected()};
}

// The flag of the species and those of its breeds are copied independently, so a selected breed
// under an unselected species passes through unchanged.
ReferenceLabSpecies ReferenceLabSpeciesMapper::toEntity(
    const ReferenceLabSpecies_LabDataExternalLabServiceDto& dto) const
{
    ReferenceLabSpecies species;
    species.id = ReferenceLabSpeciesId(text(dto.id()));
    species.isSelected = dto.is_selected();
    species.breeds.reserve(dto.breeds_size());
    const ReferenceLabBreedMapper breedMapper;
    for (const auto& breed : dto.breeds()) {
        species.breeds.push_back(breedMapper.toEntity(breed));
    }
    return species;
}

} // namespace movra
