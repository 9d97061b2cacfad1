#include "core/components/use_cases/pdf_document_store.h"

#include "core/common/logging/log.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>

namespace movra {
namespace {

constexpr qsizetype kMaxBaseNameLength = 120;

FailurePtr documentFailure(const QString& what)
{
    return std::make_shared<const UnknownFailure>(UnknownFailure::kCode, QStringLiteral("Unknown failure: ") + what);
}

bool isRefused(QChar c)
{
    static const QString refused = QStringLiteral("<>:\"|?*");
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || refused.contains(c);
}

} // namespace

bool DesktopDocumentOpener::open(const QString& filePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

QString safeDocumentBaseName(const QString& backendName)
{
    QString name = backendName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        if (!isRefused(c)) {
            cleaned.append(c);
        }
    }
    while (cleaned.contains(QStringLiteral(".."))) {
        cleaned.replace(QStringLiteral(".."), QStringLiteral("."));
    }
    cleaned = cleaned.trimmed();
    while (cleaned.startsWith(QLatin1Char('.'))) {
        cleaned.remove(0, 1);
    }
    cleaned = cleaned.left(kMaxBaseNameLength).trimmed();
    return cleaned.isEmpty() ? QStringLiteral("document") : cleaned;
}

PdfDocumentStore::PdfDocumentStore(std::shared_ptr<DocumentOpener> opener)
    : m_opener(std::move(opener))
{
}

PdfDocumentStore::~PdfDocumentStore() = default;

QString PdfDocumentStore::folderPath() const
{
    return m_folder && m_folder->isValid() ? m_folder->path() : QString();
}

Result<QString> PdfDocumentStore::write(const QString& backendName, const QByteArray& bytes)
{
    if (!m_folder || !m_folder->isValid()) {
        // QTemporaryDir makes the folder with owner-only permissions.
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/movra-documents-XXXXXX"));
        if (!m_folder->isValid()) {
            const QString reason = m_folder->errorString();
            m_folder.reset();
            logError(QStringLiteral("Could not create the document folder: ") + reason, nullptr,
                     QStringLiteral("PdfDocumentStore"));
            return Result<QString>::failure(documentFailure(QStringLiteral("no folder for the document")));
        }
    }
    const QString path = m_folder->filePath(safeDocumentBaseName(backendName) + QStringLiteral(".pdf"));
    if (QFileInfo(path).absolutePath() != QFileInfo(m_folder->path()).absoluteFilePath()) {
        return Result<QString>::failure(documentFailure(QStringLiteral("document name outside its folder")));
    }
    // Written beside the target and renamed over it: a document of the same name is replaced
    // whole or not at all.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        logError(QStringLiteral("Could not write the document: ") + file.errorString(), nullptr,
                 QStringLiteral("PdfDocumentStore"));
        return Result<QString>::failure(documentFailure(QStringLiteral("the document could not be written")));
    }
    return Result<QString>::success(path);
}

Result<QString> PdfDocumentStore::writeAndOpen(const QString& backendName, const QByteArray& bytes)
{
    const Result<QString> written = write(backendName, bytes);
    if (written.isFailure()) {
        return written;
    }
    if (!m_opener || !m_opener->open(written.data())) {
        logError(QStringLiteral("Could not open the document"), nullptr, QStringLiteral("PdfDocumentStore"));
        return Result<QString>::failure(documentFailure(QStringLiteral("the document could not be opened")));
    }
    return written;
}

} // namespace movra
