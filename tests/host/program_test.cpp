// The real pelvora program, started as a process on the offscreen platform.
#include "tests/host/program_folder.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// The defaults describe a failed run. When Start has to give up on the process it returns them
// untouched, so the caller's checks on crashed and exitCode fail too instead of passing on
// leftover zeros.
struct ProgramRun
{
    int exitCode = -1;
    bool crashed = true;
    // Standard error of the process: printed when a check fails, and searched for the reason in
    // the tests that expect code 1.
    QByteArray errors;
    // Non-empty lines of the marker file in the order written. It stays empty when the file cannot
    // be opened, which is how a test sees that the application never ran.
    std::vector<std::string> marker;
};

// A test fills the folders, copies the program, and only then calls Start. GoogleTest builds a new
// fixture for each test, so the temporary folders are not shared between tests.
struct ProgramFixture : ::testing::Test
{
    ProgramFolder program;   // pelvora and its data folder
    ProgramFolder elsewhere; // the working directory, with a data folder that must not be used
    QTemporaryDir scratch;

    // The program is copied next to its data folder so that each test decides what lies beside it.
    // QFile::copy does not overwrite, so a second call in the same test returns false.
    bool CopyProgram()
    {
        const QString target = program.Path() + QStringLiteral("/pelvora");
        return QFile::copy(QStringLiteral(MOVRA_PELVORA_PATH), target) &&
               QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Blocks until the process has ended, for at most 60 seconds, then gathers exit state,
    // standard error and marker lines. The application runs in another process, so the marker file
    // is how its observations get back here.
    ProgramRun Start(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("MOVRA_TEST_APP_MARKER"), scratch.filePath(QStringLiteral("marker")));
        // Points the configuration at the same scratch path that SetDarkTheme writes to, and keeps
        // the user's own settings out of the run.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        QProcess process;
        process.setProcessEnvironment(environment);
        // The working directory differs from the program folder, so a data lookup relative to it
        // would find the files in elsewhere and change the result.
        process.setWorkingDirectory(elsewhere.Path());
        process.start(program.Path() + QStringLiteral("/pelvora"), arguments);
        ProgramRun run;
        // This is also false when the process could not be started, so a program that fails to
        // launch ends up here as well as one that hangs.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "pelvora did not end";
            return run;
        }
        run.exitCode = process.exitCode();
        // The exit code means something only after a normal exit, so the two are recorded
        // separately.
        run.crashed = process.exitStatus() != QProcess::NormalExit;
        run.errors = process.readAllStandardError();
        QFile marker(scratch.filePath(QStringLiteral("marker")));
        if (marker.open(QIODevice::ReadOnly)) {
            // Each record ends with a newline, so splitting "a\nb\n" gives "a", "b" and an empty
            // piece that has to be dropped. An empty argument is not lost, because its line still
            // reads "arg:".
            for (const QByteArray& line : marker.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    run.marker.push_back(line.toStdString());
                }
            }
        }
        return run;
    }

    // Must run before Start. QFile creates no folders, hence the mkpath first. The value 0 for
    // AppsUseLightTheme is what the test application later reports as dark=1.
    void SetDarkTheme()
    {
        QDir(scratch.path()).mkpath(QStringLiteral("config/movra-quarro"));
        QFile registry(scratch.filePath(QStringLiteral("config/movra-quarro/registry.reg")));
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
        registry.write("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n"
                       "\"AppsUseLightTheme\"=dword:00000000\n");
    }
};

// The marker is compared as a whole, so the order counts as well: entry, arguments, the show
// event, the calls made from it, then shutdown. The number after each method is the reply status,
// followed by JSON for success and error replies; status 2 is neither, so it stands alone.
TEST_F(ProgramFixture, ShowsItsWindowAtTheFirstFrameAndExitsCleanlyWhenClosed)
{
    ASSERT_TRUE(program.Populate(QStringLiteral(MOVRA_TEST_APP_OK)));
    ASSERT_TRUE(CopyProgram());
    // A library planted in the working directory would end the program with code 1.
    ASSERT_TRUE(elsewhere.Populate(QStringLiteral(MOVRA_TEST_APP_NO_VIEW)));
    SetDarkTheme();

    // An argument with a space and an empty one show that each arrives as one piece, without being
    // split or dropped.
    const ProgramRun run = Start({QStringLiteral("a"), QStringLiteral("b c"), QString()});

    EXPECT_FALSE(run.crashed) << run.errors.constData();
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
    EXPECT_EQ(run.marker, (std::vector<std::string>{
                              "entry abi=1",
                              "arg:a",
                              "arg:b c",
                              "arg:",
                              "shown [Movra Quarro ] visible=1 frameless=1 dark=1",
                              "window_manager.isVisible 0 true",
                              "window_manager.setFullScreen 1 {\"error\":\"setFullScreen needs a boolean "
                              "\\\"isFullScreen\\\".\"}",
                              "window_chrome.hasCustomFrame 0 true",
                              "unknown 2",
                              "shutdown",
                          }));
}

// This library's entry point reports success but puts nothing into the view slot. The entry line
// proves that it ran, so code 1 comes from the host's check for a view.
TEST_F(ProgramFixture, ApplicationWithoutViewEndsWithCodeOneAndShowsNothing)
{
    ASSERT_TRUE(program.Populate(QStringLiteral(MOVRA_TEST_APP_NO_VIEW)));
    ASSERT_TRUE(CopyProgram());

    const ProgramRun run = Start({});

    EXPECT_FALSE(run.crashed) << run.errors.constData();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.marker, Contains("entry abi=1"));
    EXPECT_THAT(run.marker, Not(Contains(HasSubstr("shown"))));
    EXPECT_THAT(run.errors.toStdString(), HasSubstr("did not create its view"));
}

// The library writes its entry line first thing, so an empty marker shows that its entry point was
// not reached. Falling back to the complete folder in elsewhere would leave marker lines.
TEST_F(ProgramFixture, MissingEngineDataEndsWithCodeOneBeforeTheApplicationRuns)
{
    ASSERT_TRUE(program.Populate(QStringLiteral(MOVRA_TEST_APP_OK), /*withIcuData=*/false));
    ASSERT_TRUE(CopyProgram());
    ASSERT_TRUE(elsewhere.Populate(QStringLiteral(MOVRA_TEST_APP_OK))); // complete, but not ours

    const ProgramRun run = Start({});

    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.marker.empty());
    EXPECT_THAT(run.errors.toStdString(), HasSubstr("icudtl.dat"));
}

} // namespace
