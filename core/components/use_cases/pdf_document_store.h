#pragma once

#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;
class QWidget;
class QTemporaryDir;

namespace movra {

// Opens a stored file with the application the system registers for its type, without a shell.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    // False when the system could not hand the file over.
    virtual bool open(const QString& filePath) = 0;
};

// Opens through the desktop services with a local-file URL.
class DesktopDocumentOpener final : public DocumentOpener
{
public:
    bool open(const QString& filePath) override;
};

// The file name part of a name the backend chose: no folders, no "..", no control characters
// and none of the characters the file systems refuse, without a ".pdf" of its own (the store
// adds it), at most 200 bytes in UTF-8 cut between two characters; "document" when nothing is
// left.
QString safeDocumentBaseName(const QString& backendName);

// Writes documents from the backend into one private folder of this run (made on first use,
// readable by this user only, removed with the store) and opens them. A document is never
// replaced by another: a second document of the same name is written as "name (2).pdf" (and so
// on); the same bytes written again under their name keep the file they have.
//
// A document stays readable for as long as the store lives, so the application keeps one store
// for the whole run (provided at the root): a store of a screen would take an opened document
// away with the screen, while the viewer still reads it.
class PdfDocumentStore
{
public:
    // A folder of its own in the system's temporary folder.
    explicit PdfDocumentStore(std::shared_ptr<DocumentOpener> opener = std::make_shared<DesktopDocumentOpener>());
    // The application's store: this run's folder lies inside `applicationFolder`, where the
    // folders that earlier runs left behind (after a crash) are removed now; folders of runs
    // that are still going are kept.
    PdfDocumentStore(const QString& applicationFolder, std::shared_ptr<DocumentOpener> opener);
    ~PdfDocumentStore();

    // Where the application keeps its documents: a folder in this user's cache.
    static QString defaultApplicationFolder();
    // The store provided above `from` (the application's); a private one only where none is
    // (a screen shown on its own).
    static std::shared_ptr<PdfDocumentStore> providedAbove(const QWidget* from);
    PdfDocumentStore(const PdfDocumentStore&) = delete;
    PdfDocumentStore& operator=(const PdfDocumentStore&) = delete;

    // The path written: the folder, the safe base name (with " (n)" when another document holds
    // the name) and ".pdf". Content that does not start as a PDF does ("%PDF-") is refused (a
    // DocumentFailure) and not written.
    Result<QString> write(const QString& backendName, const QByteArray& bytes);
    // Writes, then opens; a failure of either is the result. When nothing opens the written
    // file the failure (a DocumentFailure) names where it was saved.
    Result<QString> writeAndOpen(const QString& backendName, const QByteArray& bytes);
    // Removes the documents written so far (the session that read them has ended).
    void clear();
    // Counts the clears: a document asked for before one belongs to an ended session.
    quint64 session() const { return m_session; }

    // The private folder, empty until the first write made it.
    QString folderPath() const;

private:
    bool makeFolder();

    std::shared_ptr<DocumentOpener> m_opener;
    // Empty: a folder in the system's temporary folder.
    QString m_applicationFolder;
    // Held while this run's folder exists, so that no other run takes the folder as abandoned.
    std::unique_ptr<QLockFile> m_runLock;
    std::unique_ptr<QTemporaryDir> m_folder;
    quint64 m_session = 0;
};

} // namespace movra
