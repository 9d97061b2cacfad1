/*
 * Checks the way of a PDF from the bytes a backend sends to a file the desktop is asked to open. A
 * suggested name is first reduced to a plain base name, then the store picks a free file name in
 * its own folder, writes the content and passes the path to an opener, which here only records it.
 * Further tests cover the life of that folder: clearing between sessions, removal at the end of a
 * run, and clean-up after runs that left theirs behind. The last group runs the whole use case
 * against the seeded backend, including a session that ends while a document is still on its way.
 */
#include "core/components/use_cases/external_lab_pdf_use_case.h"
#include "core/components/use_cases/pdf_document_store.h"
#include "core/repositories/documents/data/lab_document_repositories_tulm_api.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"
#include "tulm_api/failures/document_failure.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace movra::testing {
namespace {

// Takes the place of the desktop. The path is recorded whatever the answer is, so the list holds
// attempts to open and not successes.
class RecordingOpener final : public DocumentOpener
{
public:
    bool open(const QString& filePath) override
    {
        opened.push_back(filePath);
        return answer;
    }
    QStringList opened;
    bool answer = true;
};

TEST(SafeDocumentBaseName, KeepsOnlyAHarmlessFileName)
{
    // Pairs of input and expected base name. Only the part after the last slash or backslash
    // counts, so "a/" leaves nothing and becomes "document". Control characters and those reserved
    // in file names are dropped, double dots shrink to one and a leading dot goes. The ".pdf"
    // ending is stripped repeatedly and in either case, as in "Befund.PDF.pdf ", but stays inside
    // "report.pdf.txt".
    const std::vector<std::pair<QString, QString>> cases = {
        {"Befund_Bello", "Befund_Bello"},
        {"../x", "x"},
        {"a/b", "b"},
        {"..\\..\\windows\\system32", "system32"},
        {"/etc/passwd", "passwd"},
        {"..", "document"},
        {"", "document"},
        {"a/", "document"},
        {QString("bad") + QChar(0x07) + "name" + QChar('\n'), "badname"},
        {QString("x") + QChar(0) + "y", "xy"},
        {"what?.<now>:|*", "what.now"},
        {"report..2026", "report.2026"},
        {".hidden", "hidden"},
        // The store adds the extension: a name that brings one keeps it once.
        {"lab-order-0c0b0000.pdf", "lab-order-0c0b0000"},
        {"Befund.PDF.pdf ", "Befund"},
        {".pdf", "document"},
        {"report.pdf.txt", "report.pdf.txt"},
        // Windows device names are no file names, whatever follows them after a dot.
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"COM1", "_COM1"},
        {"lpt9.pdf", "_lpt9"},
        {"Aux .tar.gz", "_Aux .tar.gz"},
        {"CONSOLE", "CONSOLE"},
        {"com10", "com10"},
        // Cut at 200 bytes of UTF-8 between two characters, whatever their width.
        {QString(300, QChar('a')), QString(200, QChar('a'))},
        {QString(120, QChar(0x691C)), QString(66, QChar(0x691C))},
        {QString(199, QChar('a')) + QChar(0x00E9), QString(199, QChar('a'))},
        {QString(198, QChar('a')) + QChar(0x00E9), QString(198, QChar('a')) + QChar(0x00E9)},
        {QString::fromUcs4(U"\U0001F436").repeated(60), QString::fromUcs4(U"\U0001F436").repeated(50)},
        {QStringLiteral("a") + QString::fromUcs4(U"\U0001F436").repeated(60),
         QStringLiteral("a") + QString::fromUcs4(U"\U0001F436").repeated(49)},
    };
    // The long inputs trace the 200-byte cut. U+691C takes 3 bytes, so 66 of them (198) fit and a
    // 67th would make 201. U+00E9 takes 2: after 199 letters it is dropped, after 198 it just
    // fits. U+1F436 takes 4: 50 fill the limit exactly, but behind one letter only 49 fit (197).
    for (const auto& [input, expected] : cases) {
        const QString name = safeDocumentBaseName(input);
        EXPECT_EQ(name, expected) << input.toStdString();
        // 255 bytes is the usual limit for one file name. A cut at 200 leaves room for the
        // extension and for a number.
        EXPECT_LE((name + QStringLiteral(".pdf")).toUtf8().size(), 255) << input.toStdString();
        // These bytes are U+FFFD in UTF-8, the mark that decoding leaves where a character was cut
        // in the middle.
        EXPECT_FALSE(name.toUtf8().contains("\xEF\xBF\xBD")) << "a character was split: " << input.toStdString();
    }
}

TEST(PdfDocumentStore, WritesIntoItsPrivateFolderAndNeverReplacesAnotherDocument)
{
    auto opener = std::make_shared<RecordingOpener>();
    PdfDocumentStore store(opener);

    // The climbing path is reduced to "escape" before it meets the folder, so the file lands
    // inside it.
    const auto first = store.writeAndOpen(QStringLiteral("../../escape"), QByteArray("%PDF-first"));
    ASSERT_TRUE(first.isSuccess());
    const QFileInfo written(first.data());
    EXPECT_EQ(written.absolutePath(), QFileInfo(store.folderPath()).absoluteFilePath());
    EXPECT_EQ(written.fileName(), QStringLiteral("escape.pdf"));
    // Masks out the read and write bits of group and others. The result must be empty, which
    // leaves the documents to the owner.
    EXPECT_EQ(QFileInfo(store.folderPath()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    // Gives an empty array when the file cannot be opened, so a missing document fails the
    // comparisons below.
    const auto readBack = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Two other documents under the same name (as a backend may send them): each gets a name of
    // its own, and the first stays as it was.
    const auto second = store.writeAndOpen(QStringLiteral("escape.pdf"), QByteArray("%PDF-second"));
    const auto third = store.writeAndOpen(QStringLiteral("escape"), QByteArray("%PDF-third"));
    ASSERT_TRUE(second.isSuccess() && third.isSuccess());
    // "escape.pdf" loses its ending first, so all three calls ask for the same base name and
    // numbering starts at 2.
    EXPECT_EQ(QFileInfo(second.data()).fileName(), QStringLiteral("escape (2).pdf"));
    EXPECT_EQ(QFileInfo(third.data()).fileName(), QStringLiteral("escape (3).pdf"));
    EXPECT_EQ(readBack(first.data()), QByteArray("%PDF-first"));
    EXPECT_EQ(readBack(second.data()), QByteArray("%PDF-second"));
    EXPECT_EQ(readBack(third.data()), QByteArray("%PDF-third"));

    // The same document opened again is the file it already has.
    const auto again = store.writeAndOpen(QStringLiteral("escape"), QByteArray("%PDF-second"));
    ASSERT_TRUE(again.isSuccess());
    // The bytes are those of "escape (2).pdf", so that path comes back although the plain name was
    // asked for.
    EXPECT_EQ(again.data(), second.data());
    // A reused file is still handed to the opener: four attempts for three files.
    EXPECT_EQ(opener->opened, QStringList({first.data(), second.data(), third.data(), second.data()}));
    EXPECT_EQ(QDir(store.folderPath()).entryList(QDir::Files).size(), 3);

    // A folder or a link in the way of a name is passed over, never written through.
    ASSERT_TRUE(QDir(store.folderPath()).mkdir(QStringLiteral("taken.pdf")));
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // The link dangles, as its target was never created. A check that follows links would take the
    // name for free, and writing there would create target.pdf outside the folder.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("target.pdf")),
                            QDir(store.folderPath()).filePath(QStringLiteral("taken (2).pdf"))));
    const auto passed = store.write(QStringLiteral("taken"), QByteArray("%PDF-taken"));
    ASSERT_TRUE(passed.isSuccess());
    EXPECT_EQ(QFileInfo(passed.data()).fileName(), QStringLiteral("taken (3).pdf"));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("target.pdf"))));

    // A long name keeps its number within the file systems' limit.
    const auto longFirst = store.write(QString(300, QChar('a')), QByteArray("%PDF-long 1"));
    // Both names are cut to the same 200 letters while the contents differ, so the second needs a
    // number. A " (2)" and the ".pdf" add 8 bytes.
    const auto longSecond = store.write(QString(300, QChar('a')), QByteArray("%PDF-long 2"));
    ASSERT_TRUE(longFirst.isSuccess() && longSecond.isSuccess());
    EXPECT_NE(longFirst.data(), longSecond.data());
    EXPECT_LE(QFileInfo(longSecond.data()).fileName().toUtf8().size(), 255);
}

TEST(PdfDocumentStore, WriteAndOpenFailuresAreReported)
{
    auto opener = std::make_shared<RecordingOpener>();
    PdfDocumentStore store(opener);

    // No application opens PDF files: the failure says where the document was saved.
    opener->answer = false;
    const auto notOpened = store.writeAndOpen(QStringLiteral("doc.pdf"), QByteArray("%PDF-1.4 doc"));
    ASSERT_TRUE(notOpened.isFailure());
    // The pointer leads into the failure held by the result, which must stay alive while it is
    // used. Null means a failure of some other type.
    const auto* noViewer = dynamic_cast<const DocumentFailure*>(notOpened.failure().get());
    ASSERT_NE(noViewer, nullptr) << notOpened.failure()->toString().toStdString();
    EXPECT_EQ(noViewer->kind(), DocumentFailure::Kind::noViewer);
    EXPECT_EQ(QFileInfo(noViewer->savedPath()).fileName(), QStringLiteral("doc.pdf"));
    EXPECT_TRUE(QFileInfo::exists(noViewer->savedPath())) << "the saved document stays";

    // Content that is no PDF is neither written nor handed to the desktop.
    opener->answer = true;
    // With a willing opener and an empty list, a refusal below can only come from the content, and
    // the later checks do not see the attempt made above.
    opener->opened.clear();
    // A document has to begin with the marker. "%PDF" alone lacks the dash that the accepted
    // contents have, and the HTML page carries the marker only at offset 6.
    for (const QByteArray& content : {QByteArray(), QByteArray("%PDF"), QByteArray("#!/bin/sh\nrm -rf ~"),
                                      QByteArray("<html>%PDF-1.4</html>"), QByteArray("MZ\x90\x00")}) {
        const auto refused = store.writeAndOpen(QStringLiteral("payload"), content);
        ASSERT_TRUE(refused.isFailure()) << content.toStdString();
        const auto* notAPdf = dynamic_cast<const DocumentFailure*>(refused.failure().get());
        ASSERT_NE(notAPdf, nullptr);
        EXPECT_EQ(notAPdf->kind(), DocumentFailure::Kind::notAPdf);
    }
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(store.folderPath()).filePath(QStringLiteral("payload.pdf"))));

    // The folder is gone (removed from outside): the write fails and nothing is opened.
    ASSERT_TRUE(QDir(store.folderPath()).removeRecursively());
    const auto notWritten = store.writeAndOpen(QStringLiteral("blocked"), QByteArray("%PDF-1.4"));
    ASSERT_TRUE(notWritten.isFailure());
    // An ordinary write error comes with the general code, unlike the two document failures above,
    // which tell their kind.
    EXPECT_EQ(notWritten.failure()->code(), UnknownFailure::kCode);
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST(PdfDocumentStore, ClearingRemovesTheDocumentsOfTheEndedSession)
{
    auto opener = std::make_shared<RecordingOpener>();
    PdfDocumentStore store(opener);
    // Clearing an empty store must be harmless, because a session can end before any document was
    // asked for.
    store.clear(); // nothing written yet
    const auto first = store.writeAndOpen(QStringLiteral("Befund Bello"), QByteArray("%PDF-bello"));
    const auto second = store.writeAndOpen(QStringLiteral("Befund Luna"), QByteArray("%PDF-luna"));
    ASSERT_TRUE(first.isSuccess() && second.isSuccess());
    store.clear();
    EXPECT_FALSE(QFileInfo::exists(first.data()));
    EXPECT_FALSE(QFileInfo::exists(second.data()));
    // The same store serves the next session, so clearing must not leave it without a place to
    // write.
    const auto next = store.writeAndOpen(QStringLiteral("Befund Bello"), QByteArray("%PDF-next"));
    ASSERT_TRUE(next.isSuccess()) << "the store keeps working";
    EXPECT_TRUE(QFileInfo::exists(next.data()));
}

TEST(PdfDocumentStore, TheApplicationFolderDropsWhatEndedRunsLeftAndKeepsRunningOnes)
{
    QTemporaryDir application;
    ASSERT_TRUE(application.isValid());
    // A run that crashed left its folder (and no live lock) behind.
    const QString abandoned = application.filePath(QStringLiteral("run-0123456789ab-Xy12Zq"));
    ASSERT_TRUE(QDir().mkpath(abandoned));
    QFile leftOver(abandoned + QStringLiteral("/old.pdf"));
    ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
    // Closed before the store starts, since an open handle can keep a file from being removed on
    // some platforms.
    leftOver.close();

    auto opener = std::make_shared<RecordingOpener>();
    // The constructor does the cleaning, so the old folder must be gone before anything is
    // written. Held by pointer so that this run can be ended below while the other goes on.
    auto running = std::make_unique<PdfDocumentStore>(application.path(), opener);
    EXPECT_FALSE(QFileInfo::exists(abandoned)) << "cleaned at start";
    const auto opened = running->writeAndOpen(QStringLiteral("Befund"), QByteArray("%PDF-running"));
    ASSERT_TRUE(opened.isSuccess());
    EXPECT_TRUE(opened.data().startsWith(application.path() + QLatin1Char('/')));

    // Another run starting meanwhile leaves the documents of this one alone.
    PdfDocumentStore other(application.path(), opener);
    EXPECT_TRUE(QFileInfo::exists(opened.data()));
    const auto second = other.write(QStringLiteral("Befund"), QByteArray("%PDF-other"));
    ASSERT_TRUE(second.isSuccess());
    // Each run has a folder of its own, so two runs can both use the name "Befund" without
    // meeting.
    EXPECT_NE(QFileInfo(second.data()).absolutePath(), QFileInfo(opened.data()).absolutePath());

    // At the end of the run its folder goes.
    const QString runFolder = running->folderPath();
    running.reset();
    EXPECT_FALSE(QFileInfo::exists(runFolder));
    EXPECT_TRUE(QFileInfo::exists(second.data()));
}

// Joins a real repository over the fake backend with a store whose opener is recorded. The members
// build on each other in declaration order: the opener goes into the store and the store into the
// use case, so their order must stay.
class ExternalLabPdfUseCaseTest : public SeededBackendTest
{
protected:
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<PdfDocumentStore> documents = std::make_shared<PdfDocumentStore>(opener);
    ExternalLabPdfUseCase useCase{
        std::make_shared<ExternalLabPdfRepositoryTulmApi>(std::make_shared<ExternalLabPdfDataSourceTulmApi>(config())),
        documents};
    const MedicalTreatmentId treatment{QStringLiteral("0c0b0000-0000-4000-8000-000000000002")};
};

TEST_F(ExternalLabPdfUseCaseTest, StoresAndOpensTheDocumentAndReturnsIt)
{
    const auto result = awaitResult(useCase.createLabResultPdf(QStringLiteral("de"), treatment));
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    ASSERT_EQ(opener->opened.size(), 1);
    // The added slash keeps a sibling folder whose name merely starts the same from passing.
    EXPECT_TRUE(opener->opened.front().startsWith(documents->folderPath() + QLatin1Char('/')));
    QFile file(opener->opened.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The caller gets the same bytes that were stored, not a path to them.
    EXPECT_EQ(file.readAll(), result.data().data);

    const auto order = awaitResult(useCase.createLabOrderPDF(QStringLiteral("de"), treatment));
    ASSERT_TRUE(order.isSuccess());
    EXPECT_EQ(opener->opened.size(), 2);
}

// A document asked for before the session ended arrives after it: it is neither written nor
// opened for whoever uses the application now.
TEST_F(ExternalLabPdfUseCaseTest, ADocumentOfAnEndedSessionIsNeitherWrittenNorOpened)
{
    // The coroutine runs at once up to its first suspension, so the request is already under way
    // when the store is cleared in the next step.
    auto pending = useCase.createLabResultPdf(QStringLiteral("de"), treatment);
    documents->clear(); // the session ends while the backend creates the document
    const auto result = awaitResult(std::move(pending));
    // The caller is told through a failure rather than given a document that was silently dropped.
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(opener->opened.isEmpty());
    // The path may be empty after clearing. It is tested first because QDir takes an empty path
    // for the working directory and would list the files there.
    EXPECT_TRUE(documents->folderPath().isEmpty() || QDir(documents->folderPath()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExternalLabPdfUseCaseTest, ABackendFailureOpensNothing)
{
    backend->script("/PdfService/CreateLabResultPdf", fake::FakeReply::failure(grpc::StatusCode::INTERNAL, "no"));
    const auto result = awaitResult(useCase.createLabResultPdf(QStringLiteral("de"), treatment));
    // Taken back before the first ASSERT, which would leave the test early and let the scripted
    // failure reach later tests.
    backend->script("/PdfService/CreateLabResultPdf", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), static_cast<qint64>(grpc::StatusCode::INTERNAL));
    EXPECT_TRUE(opener->opened.isEmpty());
}

} // namespace
} // namespace movra::testing
