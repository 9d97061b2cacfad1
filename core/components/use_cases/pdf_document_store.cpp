#include "core/components/use_cases/pdf_document_store.h"

#include "core/common/logging/log.h"
#include "core/bloc/provider_scope.h"
#include "tulm_api/failures/document_failure.h"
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
#include <QRegularExpression>
#include <QUuid>

namespace movra {
namespace {

// File systems limit a name to 255 bytes; the base name stays well below that in UTF-8, with
// room for the extension.
constexpr qsizetype kMaxBaseNameBytes = 200;
const QString kPdfSuffix = QStringLiteral(".pdf");
const QByteArray kPdfMagic = QByteArrayLiteral("%PDF-");

// The longest start of `name` whose UTF-8 form fits `maxBytes`, cut between two characters (a
// surrogate pair is never split).
QString leftUtf8(const QString& name, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const char32_t code = name.at(end).isHighSurrogate() && end + 1 < name.size() &&
                                      name.at(end + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(name.at(end), name.at(end + 1))
                                  : name.at(end).unicode();
        const qsizetype width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + width > maxBytes) {
            break;
        }
        bytes += width;
        end += code >= 0x10000 ? 2 : 1;
    }
    return name.left(end);
}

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
    // The store adds the extension itself: a name that brings one keeps a single ".pdf".
    while (cleaned.endsWith(kPdfSuffix, Qt::CaseInsensitive)) {
        cleaned.chop(kPdfSuffix.size());
        cleaned = cleaned.trimmed();
    }
    while (cleaned.startsWith(QLatin1Char('.'))) {
        cleaned.remove(0, 1);
    }
    cleaned = leftUtf8(cleaned, kMaxBaseNameBytes).trimmed();
    if (cleaned.isEmpty()) {
        return QStringLiteral("document");
    }
    // Windows opens a device, not a file, for these names, whatever follows their first dot.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\u00B9\u00B2\u00B3]|"
                                                          "LPT[0-9\u00B9\u00B2\u00B3])[ .]*(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(cleaned).hasMatch()) {
        cleaned.prepend(QLatin1Char('_'));
    }
    return cleaned;
}

PdfDocumentStore::PdfDocumentStore(std::shared_ptr<DocumentOpener> opener) : m_opener(std::move(opener)) {}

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
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/movra-quarro/documents");
}

bool PdfDocumentStore::makeFolder()
{
    QString pattern = QDir::tempPath() + QStringLiteral("/movra-documents-XXXXXX");
    if (!m_applicationFolder.isEmpty()) {
        if (!QDir().mkpath(m_applicationFolder)) {
            return false;
        }
        QFile::setPermissions(m_applicationFolder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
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
    // Only a PDF goes to the desktop: other content could start whatever the system registers
    // for it.
    if (!bytes.startsWith(kPdfMagic)) {
        logError(QStringLiteral("The document is no PDF; it is neither written nor opened"), nullptr,
                 QStringLiteral("PdfDocumentStore"));
        return Result<QString>::failure(DocumentFailure::notAPdf());
    }
    if ((!m_folder || !m_folder->isValid()) && !makeFolder()) {
        return Result<QString>::failure(documentFailure(QStringLiteral("no folder for the document")));
    }
    const QString baseName = safeDocumentBaseName(backendName);
    // A backend may give two documents one name: the later one gets a name of its own
    // ("name (2).pdf"), so that no document a viewer may still show is replaced by another. The
    // same document opened again keeps its file.
    QString path = m_folder->filePath(baseName + kPdfSuffix);
    for (int copy = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++copy) {
        QFile existing(path);
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() && existing.open(QIODevice::ReadOnly) &&
            existing.size() == bytes.size() && existing.readAll() == bytes) {
            return Result<QString>::success(path);
        }
        path = m_folder->filePath(QStringLiteral("%1 (%2)").arg(baseName).arg(copy) + kPdfSuffix);
    }
    if (QFileInfo(path).absolutePath() != QFileInfo(m_folder->path()).absoluteFilePath()) {
        return Result<QString>::failure(documentFailure(QStringLiteral("document name outside its folder")));
    }
    // Written beside the target and renamed to it: the document is there whole or not at all.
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
        // Usually no application for PDF files is set up; the file stays where it was written.
        logError(QStringLiteral("No application opened the document"), nullptr, QStringLiteral("PdfDocumentStore"));
        return Result<QString>::failure(DocumentFailure::noViewer(QDir::toNativeSeparators(written.data())));
    }
    return written;
}

void PdfDocumentStore::clear()
{
    ++m_session;
    if (!m_folder || !m_folder->isValid()) {
        return;
    }
    // A file a viewer still holds open may refuse to go (on Windows); it goes with the folder.
    QDir folder(m_folder->path());
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace movra
