#include "core/components/use_cases/pdf_document_store.h"

#include "core/common/logging/log.h"
#include "core/bloc/provider_scope.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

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

const QString kLockSuffix = QStringLiteral(".lock");

// Removes the run folders whose run has ended: their lock is free (or gone), because the
// process that held it no longer runs.
void removeAbandonedRuns(const QString& applicationFolder)
{
    const QDir folder(applicationFolder);
    if (applicationFolder.isEmpty() || !folder.exists()) {
        return;
    }
    for (const QFileInfo& run : folder.entryInfoList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A run's folder is named after its lock, with a suffix of its own: "run-<id>-<suffix>".
        const QString name = run.fileName();
        const QString lockName = name.left(name.lastIndexOf(QLatin1Char('-'))) + kLockSuffix;
        QLockFile lock(folder.filePath(lockName));
        lock.setStaleLockTime(0); // only a lock whose process is gone counts as abandoned
        if (run.isSymLink() || !lock.tryLock(0)) {
            continue;
        }
        QDir(run.absoluteFilePath()).removeRecursively();
        lock.unlock();
    }
    // Locks whose folder was never made, or is gone already.
    for (const QFileInfo& stale : folder.entryInfoList({QStringLiteral("run-*") + kLockSuffix}, QDir::Files)) {
        QLockFile lock(stale.absoluteFilePath());
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            lock.unlock();
        }
    }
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

PdfDocumentStore::PdfDocumentStore(const QString& applicationFolder, std::shared_ptr<DocumentOpener> opener)
    : m_opener(std::move(opener))
    , m_applicationFolder(applicationFolder)
{
    removeAbandonedRuns(applicationFolder);
}

PdfDocumentStore::~PdfDocumentStore()
{
    // The folder goes first, then the lock that kept other runs from taking it.
    m_folder.reset();
    m_runLock.reset();
}

std::shared_ptr<PdfDocumentStore> PdfDocumentStore::providedAbove(const QWidget* from)
{
    if (std::shared_ptr<PdfDocumentStore> provided = from ? borrowProvided<PdfDocumentStore>(from) : nullptr) {
        return provided;
    }
    return std::make_shared<PdfDocumentStore>();
}

QString PdfDocumentStore::defaultApplicationFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/movra-quarro/documents");
}

bool PdfDocumentStore::makeFolder()
{
    QString pattern = QDir::tempPath() + QStringLiteral("/movra-documents-XXXXXX");
    if (!m_applicationFolder.isEmpty()) {
        if (!QDir().mkpath(m_applicationFolder)) {
            return false;
        }
        QFile::setPermissions(m_applicationFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner);
        // The lock is taken before the folder exists: a run that starts meanwhile sees a live
        // lock and leaves the folder alone.
        const QString name = QStringLiteral("run-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_runLock = std::make_unique<QLockFile>(m_applicationFolder + QLatin1Char('/') + name + kLockSuffix);
        m_runLock->setStaleLockTime(0);
        if (!m_runLock->tryLock(0)) {
            m_runLock.reset();
            return false;
        }
        pattern = m_applicationFolder + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
    }
    // QTemporaryDir makes the folder with owner-only permissions.
    m_folder = std::make_unique<QTemporaryDir>(pattern);
    if (!m_folder->isValid()) {
        logError(QStringLiteral("Could not create the document folder: ") + m_folder->errorString(), nullptr,
                 QStringLiteral("PdfDocumentStore"));
        m_folder.reset();
        m_runLock.reset();
        return false;
    }
    return true;
}

QString PdfDocumentStore::folderPath() const
{
    return m_folder && m_folder->isValid() ? m_folder->path() : QString();
}

Result<QString> PdfDocumentStore::write(const QString& backendName, const QByteArray& bytes)
{
    if ((!m_folder || !m_folder->isValid()) && !makeFolder()) {
        return Result<QString>::failure(documentFailure(QStringLiteral("no folder for the document")));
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
