#pragma once

#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QString>

#include <memory>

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
// and none of the characters the file systems refuse; "document" when nothing is left.
QString safeDocumentBaseName(const QString& backendName);

// Writes documents from the backend into one private temporary folder of this run (made on
// first use, readable by this user only, removed with the store) and opens them. A document of
// the same name is replaced.
class PdfDocumentStore
{
public:
    explicit PdfDocumentStore(std::shared_ptr<DocumentOpener> opener = std::make_shared<DesktopDocumentOpener>());
    ~PdfDocumentStore();
    PdfDocumentStore(const PdfDocumentStore&) = delete;
    PdfDocumentStore& operator=(const PdfDocumentStore&) = delete;

    // The path written: the folder, the safe base name and ".pdf".
    Result<QString> write(const QString& backendName, const QByteArray& bytes);
    // Writes, then opens; a failure of either is the result.
    Result<QString> writeAndOpen(const QString& backendName, const QByteArray& bytes);

    // The private folder, empty until the first write made it.
    QString folderPath() const;

private:
    std::shared_ptr<DocumentOpener> m_opener;
    std::unique_ptr<QTemporaryDir> m_folder;
};

} // namespace movra
