#include "core/components/use_cases/external_lab_pdf_use_case.h"
#include "core/components/use_cases/pdf_document_store.h"
#include "core/repositories/documents/data/lab_document_repositories_tulm_api.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace movra::testing {
namespace {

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
        {QString(300, QChar('a')), QString(120, QChar('a'))},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(safeDocumentBaseName(input), expected) << input.toStdString();
    }
}

TEST(PdfDocumentStore, WritesIntoItsPrivateFolderAndReplacesASameNamedFile)
{
    auto opener = std::make_shared<RecordingOpener>();
    PdfDocumentStore store(opener);

    const auto first = store.writeAndOpen(QStringLiteral("../../escape"), QByteArray("%PDF-first"));
    ASSERT_TRUE(first.isSuccess());
    const QFileInfo written(first.data());
    EXPECT_EQ(written.absolutePath(), QFileInfo(store.folderPath()).absoluteFilePath());
    EXPECT_EQ(written.fileName(), QStringLiteral("escape.pdf"));
    EXPECT_EQ(QFileInfo(store.folderPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                             QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());

    const auto second = store.writeAndOpen(QStringLiteral("escape"), QByteArray("%PDF-second"));
    ASSERT_TRUE(second.isSuccess());
    EXPECT_EQ(second.data(), first.data());
    QFile file(second.data());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("%PDF-second"));
    EXPECT_EQ(opener->opened, QStringList({first.data(), first.data()}));
    EXPECT_EQ(QDir(store.folderPath()).entryList(QDir::Files).size(), 1);
}

TEST(PdfDocumentStore, WriteAndOpenFailuresAreReported)
{
    auto opener = std::make_shared<RecordingOpener>();
    PdfDocumentStore store(opener);
    opener->answer = false;
    const auto notOpened = store.writeAndOpen(QStringLiteral("doc"), QByteArray("%PDF"));
    ASSERT_TRUE(notOpened.isFailure());
    EXPECT_EQ(notOpened.failure()->code(), UnknownFailure::kCode);

    // A folder in the way of the file name: the write fails and nothing is opened.
    opener->answer = true;
    opener->opened.clear();
    ASSERT_TRUE(QDir(store.folderPath()).mkdir(QStringLiteral("blocked.pdf")));
    const auto notWritten = store.writeAndOpen(QStringLiteral("blocked"), QByteArray("%PDF"));
    ASSERT_TRUE(notWritten.isFailure());
    EXPECT_TRUE(opener->opened.isEmpty());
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
    leftOver.close();

    auto opener = std::make_shared<RecordingOpener>();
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
    EXPECT_NE(QFileInfo(second.data()).absolutePath(), QFileInfo(opened.data()).absolutePath());

    // At the end of the run its folder goes.
    const QString runFolder = running->folderPath();
    running.reset();
    EXPECT_FALSE(QFileInfo::exists(runFolder));
    EXPECT_TRUE(QFileInfo::exists(second.data()));
}

class ExternalLabPdfUseCaseTest : public SeededBackendTest
{
protected:
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<PdfDocumentStore> documents = std::make_shared<PdfDocumentStore>(opener);
    ExternalLabPdfUseCase useCase{std::make_shared<ExternalLabPdfRepositoryTulmApi>(
                                      std::make_shared<ExternalLabPdfDataSourceTulmApi>(config())),
                                  documents};
    const MedicalTreatmentId treatment{QStringLiteral("0c0b0000-0000-4000-8000-000000000002")};
};

TEST_F(ExternalLabPdfUseCaseTest, StoresAndOpensTheDocumentAndReturnsIt)
{
    const auto result = awaitResult(useCase.createLabResultPdf(QStringLiteral("de"), treatment));
    ASSERT_TRUE(result.isSuccess()) << result.failure()->toString().toStdString();
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.front().startsWith(documents->folderPath() + QLatin1Char('/')));
    QFile file(opener->opened.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), result.data().data);

    const auto order = awaitResult(useCase.createLabOrderPDF(QStringLiteral("de"), treatment));
    ASSERT_TRUE(order.isSuccess());
    EXPECT_EQ(opener->opened.size(), 2);
}

TEST_F(ExternalLabPdfUseCaseTest, ABackendFailureOpensNothing)
{
    backend->script("/PdfService/CreateLabResultPdf", fake::FakeReply::failure(grpc::StatusCode::INTERNAL, "no"));
    const auto result = awaitResult(useCase.createLabResultPdf(QStringLiteral("de"), treatment));
    backend->script("/PdfService/CreateLabResultPdf", std::vector<fake::FakeReply>{});
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure()->code(), static_cast<qint64>(grpc::StatusCode::INTERNAL));
    EXPECT_TRUE(opener->opened.isEmpty());
}

} // namespace
} // namespace movra::testing
