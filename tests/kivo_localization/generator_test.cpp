/*
 * Runs the catalogue generator as a separate Python process on small made-up tables and judges it
 * from outside, by exit code and printed output. Each test builds a map from file name to table
 * text; generate() writes those files to a fresh folder, starts the script and returns a
 * GeneratorRun. Accepted tables are checked through the counts on standard output, rejected ones
 * through the message on standard error. The files the generator writes are not read here.
 */
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct GeneratorRun
{
    // Stays -1 unless the process ended normally, so a crash cannot pass for the 0 that the
    // accepting tests ask for.
    int exitCode = -1;
    QString out;
    QString err;
};

const QString kHeader = QStringLiteral("key\tde\ten\tes\tfr\tnl\n");
// Built from kHeader during static initialisation, which follows the order of definition within a
// file, so kHeader has to stay above it. The three rows cover a text in German only, one in German
// and English, and a reference key with no text at all.
const QString kKeys = kHeader +
                      QStringLiteral("error_B\tB de\t\t\t\t\nerror_c\tc de\tc en\t\t\t\nreference_data_0a\t\t\t\t\t\n");

// Runs the catalogue generator on a data folder made of the given files.
GeneratorRun generate(const QMap<QString, QString>& files)
{
    // The folder is deleted when this object goes out of scope, so whatever a test needs from the
    // run has to be in the returned value.
    QTemporaryDir dir;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = dir.filePath(QStringLiteral("data/") + it.key());
        // A name may contain a subfolder, as "texts/shared.tsv" does, and QFile does not create
        // missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Opened without QIODevice::Text, so line endings reach the disk as given; the CRLF case
        // depends on that. The file is closed at the end of each pass, before the process starts.
        file.open(QIODevice::WriteOnly);
        file.write(it.value().toUtf8());
    }
    QProcess process;
    process.start(QStringLiteral(MOVRA_PYTHON),
                  {QStringLiteral(MOVRA_L10N_GENERATOR), QStringLiteral("--data"), dir.filePath(QStringLiteral("data")),
                   QStringLiteral("--out"), dir.filePath(QStringLiteral("out"))});
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST(GeneratorTest, WorksWithoutTextFilesAndCountsTheFilledCells)
{
    const GeneratorRun run = generate({{QStringLiteral("message_keys.tsv"), kKeys}});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // error_B: four cells from German; error_c: three from English; the reference key keeps its key.
    EXPECT_TRUE(run.out.contains(QStringLiteral("filled 7 missing cells"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("1 reference-data keys without text keep their key")))
        << run.out.toStdString();
}

// The column marking texts written for this application is optional, per table and per row,
// and changes no text.
TEST(GeneratorTest, CountsTheTextsMarkedAsWrittenHere)
{
    // chopped(1) takes off the newline of the header so that the seventh column joins the same
    // line. The rows cover a cell with two languages, a row without the seventh cell and a row
    // with an empty one; only "de es" counts, giving 2.
    const QString marked = kHeader.chopped(1) + QStringLiteral("\twritten\n") +
                           QStringLiteral("a_b\ta\tb\tc\td\te\tde es\nc_d\ta\tb\tc\td\te\ne_f\ta\tb\tc\td\te\t\n");
    const GeneratorRun run =
        generate({{QStringLiteral("message_keys.tsv"), kKeys}, {QStringLiteral("texts/shared.tsv"), marked}});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 texts marked as written here"))) << run.out.toStdString();
}

TEST(GeneratorTest, RejectsBrokenTablesWithFileLineAndReason)
{
    struct Case
    {
        const char* name;
        QMap<QString, QString> files;
        const char* message;
    };
    const QString keys = QStringLiteral("message_keys.tsv");
    const QString texts = QStringLiteral("texts/shared.tsv");
    const QString args = QStringLiteral("argument_messages.tsv");
    const QString argsHeader = QStringLiteral("key\targuments\tform\tde\ten\tes\tfr\tnl\n");
    const Case cases[] = {
        {"key with a hyphen",
         {{keys, kKeys}, {texts, kHeader + QStringLiteral("common-date\ta\tb\tc\td\te\n")}},
         "shared.tsv:2: key \"common-date\" is not a valid identifier"},
        {"key starting with a digit",
         {{keys, kKeys}, {texts, kHeader + QStringLiteral("1st\ta\tb\tc\td\te\n")}},
         "is not a valid identifier"},
        {"C++ keyword", {{keys, kKeys}, {texts, kHeader + QStringLiteral("delete\ta\tb\tc\td\te\n")}}, "reserved"},
        {"unsorted map keys",
         {{keys, kHeader + QStringLiteral("error_b\t\t\t\t\t\nerror_A\t\t\t\t\t\n")}},
         "message_keys.tsv:3: key \"error_A\" is out of order"},
        {"key in two files",
         {{keys, kKeys},
          {texts, kHeader + QStringLiteral("a_b\ta\tb\tc\td\te\n")},
          {QStringLiteral("texts/other.tsv"), kHeader + QStringLiteral("a_b\ta\tb\tc\td\te\n")}},
         "key \"a_b\" is already defined at"},
        {"map key among the named texts",
         {{keys, kKeys}, {texts, kHeader + QStringLiteral("error_new\ta\tb\tc\td\te\n")}},
         "belongs in message_keys.tsv"},
        {"unknown escape",
         {{keys, kKeys}, {texts, kHeader + QStringLiteral("a_b\ta\\x\tb\tc\td\te\n")}},
         "unknown escape \\x"},
        {"missing cell",
         {{keys, kKeys}, {texts, kHeader + QStringLiteral("a_b\ta\tb\tc\td\n")}},
         "expected 6 tab-separated cells, found 5"},
        {"CRLF line ending",
         {{keys, kKeys}, {texts, kHeader + QStringLiteral("a_b\ta\tb\tc\td\te\r\n")}},
         "raw control character"},
        {"wrong header", {{keys, kKeys}, {texts, QStringLiteral("key\ten\tde\tes\tfr\tnl\n")}}, "header must be"},
        {"written mark on an empty cell",
         {{keys, kKeys}, {texts, kHeader.chopped(1) + QStringLiteral("\twritten\na_b\ta\tb\t\td\te\tes\n")}},
         "shared.tsv:2: the written column marks the es text, but the cell is empty"},
        {"written mark of no language",
         {{keys, kKeys}, {texts, kHeader.chopped(1) + QStringLiteral("\twritten\na_b\ta\tb\tc\td\te\tde sp\n")}},
         "\"sp\" in the written column is not one of de en es fr nl"},
        {"written column without its header",
         {{keys, kKeys}, {texts, kHeader + QStringLiteral("a_b\ta\tb\tc\td\te\tde\n")}},
         "expected 6 tab-separated cells, found 7"},
        {"unknown placeholder",
         {{keys, kKeys}, {args, argsHeader + QStringLiteral("msg_a\tn:int\t\t{n}\t{m}\t{n}\t{n}\t{n}\n")}},
         "placeholder {m} is not one of the arguments"},
        {"plural form missing",
         {{keys, kKeys},
          {args, argsHeader + QStringLiteral("msg_a\tn:int\tzero\ta\ta\ta\ta\ta\nmsg_a\tn:int\tone\ta\ta\ta\ta\ta\n")}},
         "needs either one row or the three forms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeneratorRun run = generate(c.files);
        EXPECT_NE(run.exitCode, 0);
        // The message is matched as a part of the output, so the folder's changing path does not
        // matter. A crash also gives a non-zero code, and this check is what tells it from a
        // proper rejection.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
}

} // namespace
