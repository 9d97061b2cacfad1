#pragma once

#include "tulm_api/failures/failure.h"

#include <QHash>

namespace movra {

// A document from the backend that could not be shown: its content is no PDF (nothing was
// written or opened), or it was saved but no application on this computer opens it. The error
// box names the saved file, so the user can still reach it.
class DocumentFailure final : public Failure
{
public:
    static constexpr qint64 kCode = 500;

    enum class Kind { notAPdf, noViewer };

    static std::shared_ptr<const DocumentFailure> notAPdf()
    {
        return std::shared_ptr<const DocumentFailure>(
            new DocumentFailure(Kind::notAPdf, QString(), QStringLiteral("Document failure: the content is no PDF")));
    }
    static std::shared_ptr<const DocumentFailure> noViewer(const QString& savedPath)
    {
        return std::shared_ptr<const DocumentFailure>(new DocumentFailure(
            Kind::noViewer, savedPath, QStringLiteral("Document failure: no application opened the saved document")));
    }

    Kind kind() const { return m_kind; }
    // Where the document was saved; empty when it was not.
    const QString& savedPath() const { return m_savedPath; }

protected:
    bool equalOwnFields(const Failure& other) const override
    {
        const auto& document = static_cast<const DocumentFailure&>(other);
        return m_kind == document.m_kind && m_savedPath == document.m_savedPath;
    }
    size_t hashOwnFields() const override { return qHash(m_savedPath) ^ size_t(m_kind); }

private:
    DocumentFailure(Kind kind, QString savedPath, QString message)
        : Failure(kCode, std::move(message))
        , m_kind(kind)
        , m_savedPath(std::move(savedPath))
    {
    }

    Kind m_kind;
    QString m_savedPath;
};

} // namespace movra
