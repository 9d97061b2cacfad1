#pragma once

#include "core/repositories/documents/domain/lab_documents.h"
#include "tulm_api/proto/lab_data.pb.h"

namespace movra {

namespace detail {
// A copy of the bytes: the document outlives the response message.
inline ExternalLabPDF pdfOf(const std::string& fileStream, const std::string& fileName)
{
    return {QString::fromStdString(fileName), QByteArray(fileStream.data(), qsizetype(fileStream.size()))};
}
} // namespace detail

struct ExternalLabOrderPdfMapper
{
    ExternalLabPDF toEntity(const CreateLabOrderPdfResponse& dto) const
    {
        return detail::pdfOf(dto.file_stream(), dto.file_name());
    }
};

struct ExternalLabResultPdfMapper
{
    ExternalLabPDF toEntity(const CreateLabResultPdfResponse& dto) const
    {
        return detail::pdfOf(dto.file_stream(), dto.file_name());
    }
};

struct ExternalLabSendLabResultEmailMapper
{
    // The response's document fields are not kept.
    ExternalLabSendLabResultEmail toEntity(const SendLabResultEmailResponse&) const { return {}; }
};

} // namespace movra
