/*
 * Tests recovery mode from the access code to the finished process. A gate compares a code with
 * the one for the clock's current hour and keeps failures, lockouts and used codes in a ledger, in
 * memory or in a settings file. The cubit loads scripts from an asset bundle, passes codes to the
 * gate and, once unlocked, hands a script's command line to a runner. A hand-moved clock starts at
 * 08:20 UTC, and the tests depend on how far they push it, since crossing 09:00 changes the valid
 * code.
 */
#include "core/components/features/recovery_mode/asset_bundle.h"
#include "core/components/features/recovery_mode/recovery_access_gate.h"
#include "core/components/features/recovery_mode/recovery_mode_cubit.h"
#include "core/components/features/recovery_mode/recovery_mode_script.h"
#include "core/components/features/recovery_mode/script_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace movra {
namespace {

// Time stands still until a test moves it. The gate holds the same object through a shared
// pointer, so an advance takes effect in gates that already exist.
class ManualClock final : public Clock
{
public:
    QDateTime now() const override { return m_now; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now{QDate(2026, 3, 15), QTime(8, 20), Qt::UTC};
};

const QByteArray kKey = QByteArrayLiteral("test-key");
// HMAC-SHA256("test-key", "2026031508"), first four bytes big-endian, modulo 10^8: the value
// the service partner's tool issues for 15 March 2026, 08:00-08:59 UTC.
constexpr qint64 kCodeAt08 = 63823009;
// The code for the following hour: refused at the starting time of 08:20, and accepted once the
// clock has moved 3600 seconds to 09:20.
constexpr qint64 kCodeAt09 = 55928891;

TEST(RecoveryModeScriptTest, TitleAndLabelComeFromTheFileName)
{
    struct Case
    {
        const char* path;
        const char* title;
        const char* label;
    };
    // The title is the file name without folder and extension, with hyphens turned into spaces;
    // the label is the title's first word. "Restart-Box-Service.ps1" gives "Restart Box Service"
    // and "Restart". The last row shows that a missing extension and a deeper folder make no
    // difference.
    const Case cases[] = {
        {"assets/scripts/Restart-Box-Service.ps1", "Restart Box Service", "Restart"},
        {"assets/scripts/Cleanup.ps1", "Cleanup", "Cleanup"},
        {"assets/scripts/sub/Two-Words", "Two Words", "Two"},
    };
    for (const Case& c : cases) {
        const RecoveryModeScript script =
            RecoveryModeScript::fromAsset(QString::fromLatin1(c.path), QStringLiteral("x"));
        EXPECT_EQ(script.title, QString::fromLatin1(c.title)) << c.path;
        EXPECT_EQ(script.label, QString::fromLatin1(c.label)) << c.path;
    }
}

TEST(RecoveryModeScriptTest, CommandLineSplitsAtWhiteSpace)
{
    // The double space yields no empty argument and the line ending does not stick to "b", so a
    // script file may end in a Windows newline.
    EXPECT_EQ(scriptCommandOf(QStringLiteral("prog -a  b\r\n")),
              (ScriptCommand{QStringLiteral("prog"), {QStringLiteral("-a"), QStringLiteral("b")}}));
    EXPECT_EQ(scriptCommandOf(QStringLiteral("prog")), (ScriptCommand{QStringLiteral("prog"), {}}));
    // White space alone names no program, so there is no command rather than one with an empty
    // program.
    EXPECT_FALSE(scriptCommandOf(QStringLiteral(" \n\t")).has_value());
}

TEST(RecoveryModeAssetsTest, TheShippedScriptsAreAmongTheResources)
{
    const ResourceAssetBundle assets;
    // Loading needs only the bundle; the gate and the runner can be null as long as nothing is
    // activated or run.
    RecoveryModeCubit cubit(std::make_shared<ResourceAssetBundle>(), nullptr, nullptr);
    cubit.loadScripts();
    QStringList titles;
    for (const RecoveryModeScript& script : cubit.scripts()) {
        titles.append(script.title);
        EXPECT_TRUE(script.content.startsWith(QStringLiteral("powershell.exe "))) << script.title.toStdString();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Clear Update Cache"), QStringLiteral("Reset Network Adapter"),
                                   QStringLiteral("Restart Box Service")}));
    // A path that climbs out of the bundle with ".." yields no content.
    EXPECT_FALSE(assets.loadString(QStringLiteral("../etc/passwd")).has_value());

    // Written for Windows: on this system the program does not exist.
    ASSERT_FALSE(cubit.scripts().isEmpty());
    const auto command = scriptCommandOf(cubit.scripts().front().content);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(QCoro::waitFor(ProcessScriptRunner().run(*command)).outcome, ScriptRunResult::Outcome::failedToStart);
}

TEST(RecoveryAccessGateTest, AcceptsOnlyTheCodeOfTheCurrentHour)
{
    const auto clock = std::make_shared<ManualClock>();
    RecoveryAccessGate gate(kKey, clock, std::make_shared<RecoveryAttemptLedger>());
    // Asked directly, the gate counts even text that is no number as a failure. It is the cubit
    // that holds such input back, as its own tests below show, so a caller that skips this check
    // uses up attempts.
    EXPECT_EQ(gate.attempt(QStringLiteral("not a number")), RecoveryAccessGate::Verdict::rejected);
    // The next hour's code is refused 40 minutes early: there is no tolerance around the hour.
    // Together with the text above this makes two failures.
    EXPECT_EQ(gate.attempt(QString::number(kCodeAt09)), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(gate.failedAttempts(), 2);
    // Blanks around the code are ignored, so a pasted code with stray spaces still works.
    EXPECT_EQ(gate.attempt(QStringLiteral(" %1 ").arg(kCodeAt08)), RecoveryAccessGate::Verdict::accepted);
    EXPECT_EQ(gate.failedAttempts(), 0) << "a right code clears the count";

    // Moves 08:20 to 09:20, which makes the old code invalid and the second constant the right
    // one.
    clock->advanceSeconds(3600);
    EXPECT_EQ(gate.attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(gate.attempt(QString::number(kCodeAt09)), RecoveryAccessGate::Verdict::accepted);
    // The code with more digits than a code has, or a sign, is not the code.
    EXPECT_EQ(gate.attempt(QStringLiteral("+%1").arg(kCodeAt09)), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(gate.attempt(QStringLiteral("000%1").arg(kCodeAt09)), RecoveryAccessGate::Verdict::rejected);

    // Another key, other codes; no key, no code at all.
    EXPECT_EQ(RecoveryAccessGate(QByteArrayLiteral("other"), clock, nullptr).attempt(QString::number(kCodeAt09)),
              RecoveryAccessGate::Verdict::rejected);
    // Without a key there is nothing to compare with. The separate verdict keeps this apart from a
    // wrong code, so that no input can match a code derived from an empty key.
    RecoveryAccessGate unconfigured(QByteArray(), clock, nullptr);
    EXPECT_EQ(unconfigured.attempt(QStringLiteral("0")), RecoveryAccessGate::Verdict::notConfigured);
}

TEST(RecoveryAccessGateTest, TheFormOfACodeIsUpToEightDigits)
{
    for (const char* good : {"1", "63823009", " 00000000 ", "\t12\n"}) {
        EXPECT_TRUE(RecoveryAccessGate::isWellFormed(QString::fromLatin1(good))) << good;
    }
    // The nine digits are one too many, and signs, inner blanks, exponents and hex prefixes are
    // refused although number parsers may accept them. The last entry consists of Arabic-Indic
    // digits, which Unicode also classes as digits; only 0 to 9 count here. It is the reason for
    // fromUtf8() below.
    for (const char* bad : {"", "  ", "123456789", "-1", "+12", "12 34", "1e5", "0x1F", "١٢٣"}) {
        EXPECT_FALSE(RecoveryAccessGate::isWellFormed(QString::fromUtf8(bad))) << bad;
    }
}

TEST(RecoveryAccessGateTest, FiveWrongCodesLockEveryCodeOutForAQuarterHour)
{
    const auto clock = std::make_shared<ManualClock>();
    RecoveryAccessGate gate(kKey, clock, std::make_shared<RecoveryAttemptLedger>());
    // Stops one short of the limit. With a limit of five, the codes 1 to 4 are rejected, and the
    // fifth attempt is itself answered with lockedOut, not with a last rejected.
    for (int i = 1; i < RecoveryAccessGate::kMaxFailedAttempts; ++i) {
        ASSERT_EQ(gate.attempt(QString::number(i)), RecoveryAccessGate::Verdict::rejected);
    }
    EXPECT_EQ(gate.attempt(QStringLiteral("5")), RecoveryAccessGate::Verdict::lockedOut);
    EXPECT_EQ(gate.attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::lockedOut);
    // Now 899 seconds into the lockout of 900, with the clock at 08:34:59, still within the hour
    // of kCodeAt08. The refusal therefore comes from the lockout and not from an outdated code.
    clock->advanceSeconds(14 * 60 + 59);
    EXPECT_EQ(gate.attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::lockedOut);
    // Leaving the page and coming back (a new gate over the same ledger) changes nothing.
    const auto ledger = std::make_shared<RecoveryAttemptLedger>();
    RecoveryAccessGate first(kKey, clock, ledger);
    for (int i = 0; i < RecoveryAccessGate::kMaxFailedAttempts; ++i) {
        first.attempt(QStringLiteral("1"));
    }
    // The right code is given to a gate that has seen no attempt itself, so the lockout must come
    // from the shared ledger.
    EXPECT_EQ(RecoveryAccessGate(kKey, clock, ledger).attempt(QString::number(kCodeAt08)),
              RecoveryAccessGate::Verdict::lockedOut);
    // Reaches exactly 900 seconds, and the lockout is over at that very second. The attempts made
    // during it did not push its end back.
    clock->advanceSeconds(1);
    EXPECT_EQ(gate.attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::accepted);
}

// The count and the lockout are kept with the application's settings: a new start of the
// program (a new ledger over the same settings) goes on counting, and only the right code after
// the lockout clears them.
TEST(RecoveryAccessGateTest, TheCountAndTheLockoutSurviveARestart)
{
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    // Both formats are sent to the temporary folder before any QSettings object is made here,
    // because setPath() does not affect existing objects. On a Unix system this keeps the user's
    // own settings out of the test.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // QSettings derives its file from these two names, so they have to be set before the
    // application's ledger is first opened below.
    QCoreApplication::setOrganizationName(QStringLiteral("Movra"));
    QCoreApplication::setApplicationName(QStringLiteral("Movra Quarro"));
    const auto clock = std::make_shared<ManualClock>();
    // Each call builds a new gate, like a new start of the program. What one attempt leaves behind
    // for the next can only have travelled through the stored settings.
    const auto start = [&] { return RecoveryAccessGate(kKey, clock); }; // the application's ledger

    for (int i = 1; i < RecoveryAccessGate::kMaxFailedAttempts; ++i) {
        ASSERT_EQ(start().attempt(QString::number(i)), RecoveryAccessGate::Verdict::rejected) << i;
    }
    EXPECT_EQ(start().failedAttempts(), RecoveryAccessGate::kMaxFailedAttempts - 1);
    EXPECT_EQ(start().attempt(QStringLiteral("5")), RecoveryAccessGate::Verdict::lockedOut);
    EXPECT_TRUE(start().isLockedOut());
    EXPECT_EQ(start().attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::lockedOut);

    // Moves 08:20 to 08:35: the lockout has ended, and kCodeAt08 still belongs to the current
    // hour.
    clock->advanceSeconds(15 * 60);
    EXPECT_FALSE(start().isLockedOut());
    // The answer is rejected and not lockedOut, so the failures from before the lockout no longer
    // count. Were they kept, one more wrong code would lock the gate again at once.
    EXPECT_EQ(start().attempt(QStringLiteral("7")), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(start().attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::accepted);
    EXPECT_EQ(start().failedAttempts(), 0);

    // A file of its own works the same; an entry edited into nonsense counts as nothing.
    const QString file = settings.filePath(QStringLiteral("ledger.ini"));
    {
        // The inner scope matters: the destructor of QSettings writes pending changes to the file,
        // so the ledger opened afterwards sees them.
        QSettings edited(file, QSettings::IniFormat);
        edited.setValue(QStringLiteral("recoveryMode/failedAttempts"), QStringLiteral("many"));
        edited.setValue(QStringLiteral("recoveryMode/lockedUntil"), QStringLiteral("never"));
    }
    const auto ledger = RecoveryAttemptLedger::persistent(file);
    // "many" is no number and "never" no date, so both fields fall back to those of a default
    // entry.
    EXPECT_EQ(ledger->read(), RecoveryAttemptLedger::Entry{});
    RecoveryAccessGate(kKey, clock, ledger).attempt(QStringLiteral("1"));
    // Read through a second ledger over the same file, which shows that the attempt was written
    // out and not just held in memory.
    EXPECT_EQ(RecoveryAttemptLedger::persistent(file)->read().failed, 1);
}

// A code unlocks once: typed again in its hour it is a wrong code and counts as one.
TEST(RecoveryAccessGateTest, ACodeUnlocksOnlyOnce)
{
    QTemporaryDir settings;
    ASSERT_TRUE(settings.isValid());
    const auto clock = std::make_shared<ManualClock>();
    const QString file = settings.filePath(QStringLiteral("ledger.ini"));
    // The gate and its ledger are temporaries, gone after this statement. That the code has been
    // used is then known only from the file.
    EXPECT_EQ(
        RecoveryAccessGate(kKey, clock, RecoveryAttemptLedger::persistent(file)).attempt(QString::number(kCodeAt08)),
        RecoveryAccessGate::Verdict::accepted);
    // At 08:21 the code is still that of the current hour, so the refusal below comes from its
    // earlier use, not from its age.
    clock->advanceSeconds(60);
    RecoveryAccessGate restarted(kKey, clock, RecoveryAttemptLedger::persistent(file));
    EXPECT_EQ(restarted.attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(restarted.failedAttempts(), 1);
    // At 09:21 the new hour has a code of its own, which the used one does not block; the single
    // failure is no obstacle either.
    clock->advanceSeconds(3600);
    EXPECT_EQ(restarted.attempt(QString::number(kCodeAt09)), RecoveryAccessGate::Verdict::accepted);
}

// No attempt is taken while its count cannot be kept, the right code included: settings
// without a place (no organization named) or a file that cannot be written.
TEST(RecoveryAccessGateTest, NoAttemptIsTakenWhileTheLedgerCannotBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file stands where the ledger's path needs a folder, so the ledger cannot be created.
    // Unlike removed write permissions, this also holds when the tests run as root.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto clock = std::make_shared<ManualClock>();
    RecoveryAccessGate unwritable(
        kKey, clock, RecoveryAttemptLedger::persistent(blocker.fileName() + QStringLiteral("/ledger.ini")));
    EXPECT_EQ(unwritable.attempt(QStringLiteral("1")), RecoveryAccessGate::Verdict::ledgerUnavailable);
    // Same verdict as for the wrong code, so the answer does not reveal which of the two was
    // right.
    EXPECT_EQ(unwritable.attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::ledgerUnavailable);

    // The name belongs to the whole process and has to be put back for tests that run later.
    // EXPECT_EQ does not leave the function on failure, so the restoring line is reached either
    // way.
    const QString organization = QCoreApplication::organizationName();
    QCoreApplication::setOrganizationName(QString());
    EXPECT_EQ(RecoveryAccessGate(kKey, clock).attempt(QString::number(kCodeAt08)),
              RecoveryAccessGate::Verdict::ledgerUnavailable);
    QCoreApplication::setOrganizationName(organization);
}

// A lockout whose end lies further ahead than one lockout (a clock set back, an edited entry)
// ends one lockout from now.
TEST(RecoveryAccessGateTest, ALockoutEndsAtTheLatestOneLockoutFromNow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("ledger.ini"));
    const auto clock = std::make_shared<ManualClock>();
    // An entry with no failures and a lockout ending in a hundred years. The write must succeed,
    // or the gate would find no lockout and the test would prove nothing.
    ASSERT_TRUE(RecoveryAttemptLedger::persistent(file)->write({0, clock->now().addYears(100), QString()}));
    RecoveryAccessGate gate(kKey, clock, RecoveryAttemptLedger::persistent(file));
    // Asked before the clock moves, so that the shortened end is counted from 08:20. The gate has
    // to hold on to that end: worked out anew from the current time at each call, it would move
    // along with the clock and never be reached.
    EXPECT_TRUE(gate.isLockedOut());
    clock->advanceSeconds(15 * 60);
    EXPECT_FALSE(gate.isLockedOut());
    EXPECT_EQ(gate.attempt(QString::number(kCodeAt08)), RecoveryAccessGate::Verdict::accepted);
}

// A script gets only what the system's programs need: never the recovery key, a token or a
// PATH of the user's choosing.
TEST(ScriptRunnerTest, AScriptRunsWithAMinimalEnvironment)
{
    // Built by hand rather than taken from the process, so the result does not depend on the
    // machine.
    QProcessEnvironment from;
    from.insert(QStringLiteral("MOVRA_RECOVERY_CODE_KEY"), QStringLiteral("secret"));
    from.insert(QStringLiteral("MOVRA_TRANSLATION_ACCESS_TOKEN"), QStringLiteral("token"));
    from.insert(QStringLiteral("PATH"), QStringLiteral("/home/user/bin:/usr/bin"));
    from.insert(QStringLiteral("SystemRoot"), QStringLiteral("C:\\Windows"));
    from.insert(QStringLiteral("TEMP"), QStringLiteral("C:\\Temp"));
    const QProcessEnvironment environment = scriptEnvironment(from, QStringLiteral("/sys-folder"));
    EXPECT_FALSE(environment.contains(QStringLiteral("MOVRA_RECOVERY_CODE_KEY")));
    EXPECT_FALSE(environment.contains(QStringLiteral("MOVRA_TRANSLATION_ACCESS_TOKEN")));
    EXPECT_EQ(environment.value(QStringLiteral("SystemRoot")), QStringLiteral("C:\\Windows"));
    EXPECT_EQ(environment.value(QStringLiteral("TEMP")), QStringLiteral("C:\\Temp"));
    // PATH is present but newly built: the caller's value, with its folder under /home, is not
    // passed on.
    EXPECT_FALSE(environment.value(QStringLiteral("PATH")).contains(QStringLiteral("/home/user")));
    // SystemRoot, TEMP and PATH. The exact number also catches a variable that slips through
    // without being named above.
    EXPECT_EQ(environment.keys().size(), 3);
}

// A runner that records what it was asked to run.
class RecordingRunner final : public ScriptRunner
{
public:
    QCoro::Task<ScriptRunResult> run(ScriptCommand command) override
    {
        commands.push_back(command);
        // The default result counts as a success: the cubit reports exit code 0 for it further
        // down.
        co_return ScriptRunResult{};
    }
    std::vector<ScriptCommand> commands;
};

// Gives each test its own folder of scripts, clock and gate. Cubits made by makeCubit() share that
// gate, so a test can read the failure count from it directly.
class RecoveryModeCubitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(root.isValid());
        // A Linux script of the tests' own: exits with its first argument.
        const QString exitWith = root.filePath(QStringLiteral("exit_with.sh"));
        write(exitWith, "exit \"$1\"\n");
        // The content is one command line, split at white space into /bin/sh, the path of the
        // helper and "3", which the helper uses as its exit code. A blank in the temporary path
        // would tear the arguments apart. The .ps1 ending serves only for the title.
        write(root.filePath(QStringLiteral("assets/scripts/Exit-Three.ps1")), "/bin/sh " + exitWith.toUtf8() + " 3\n");
        write(root.filePath(QStringLiteral("assets/scripts/Succeed.ps1")), "/bin/sh " + exitWith.toUtf8() + " 0");
        write(root.filePath(QStringLiteral("assets/scripts/Missing-Program.ps1")), "/nonexistent/program --flag");
        // Lies outside assets/scripts and must therefore not turn up in the loaded list.
        write(root.filePath(QStringLiteral("assets/other/Not-A-Script.ps1")), "/bin/true");
    }

    void write(const QString& path, const QByteArray& content)
    {
        // QFile creates no missing folders, so the parent path has to be made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::unique_ptr<RecoveryModeCubit> makeCubit(std::shared_ptr<ScriptRunner> runner)
    {
        auto cubit = std::make_unique<RecoveryModeCubit>(std::make_shared<DirectoryAssetBundle>(root.path()), gate,
                                                         std::move(runner));
        cubit->loadScripts();
        return cubit;
    }
    // Works while the clock is within the 08 hour, and once per gate, because an accepted code is
    // used up. A test that needs a second unlock has to move the clock and use another code.
    void unlock(RecoveryModeCubit& cubit)
    {
        cubit.onVerificationCodeChanged(QString::number(kCodeAt08));
        ASSERT_EQ(cubit.activate(), RecoveryAccessGate::Verdict::accepted);
    }
    const RecoveryModeScript& script(const RecoveryModeCubit& cubit, const QString& title)
    {
        for (const RecoveryModeScript& s : cubit.scripts()) {
            if (s.title == title) {
                return s;
            }
        }
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // reference, so a missing title ends the test by an exception.
        throw std::runtime_error("no such script");
    }

    QTemporaryDir root;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Members are initialised in the order of their declaration, so the clock has to stand above
    // the gate that receives it.
    std::shared_ptr<RecoveryAccessGate> gate =
        std::make_shared<RecoveryAccessGate>(kKey, clock, std::make_shared<RecoveryAttemptLedger>());
};

TEST_F(RecoveryModeCubitTest, VerificationLeadsToTheScripts)
{
    const auto cubit = makeCubit(std::make_shared<RecordingRunner>());
    QStringList titles;
    for (const RecoveryModeScript& s : cubit->scripts()) {
        titles.append(s.title);
    }
    // The order is by title and not by creation: "Succeed" was written before "Missing Program".
    // The file from assets/other is absent.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Exit Three"), QStringLiteral("Missing Program"),
                                   QStringLiteral("Succeed")}));

    // A blank code is no attempt.
    cubit->onVerificationCodeChanged(QStringLiteral("  "));
    EXPECT_EQ(cubit->activate(), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(gate->failedAttempts(), 0);

    cubit->onVerificationCodeChanged(QStringLiteral("12345678"));
    // Eight digits have the right form, so this one reaches the gate and is counted, unlike the
    // blank code before it and the code with a hyphen below.
    EXPECT_EQ(cubit->activate(), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(cubit->state(), RecoveryModeState(VerificationState{QStringLiteral("12345678"), false, true}));
    EXPECT_TRUE(cubit->isCodeRefused());
    EXPECT_EQ(gate->failedAttempts(), 1);
    // The refusal belongs to the exact text that was tried; changing a single digit takes it away
    // without asking the gate.
    cubit->onVerificationCodeChanged(QStringLiteral("12345679"));
    EXPECT_FALSE(cubit->isCodeRefused()) << "a changed code has not been tried";
    // A code that cannot be one is no attempt.
    cubit->onVerificationCodeChanged(QStringLiteral("1234-5678"));
    EXPECT_EQ(cubit->activate(), RecoveryAccessGate::Verdict::rejected);
    EXPECT_EQ(gate->failedAttempts(), 1);
    EXPECT_FALSE(cubit->isUnlocked());

    unlock(*cubit);
    EXPECT_EQ(cubit->state(), RecoveryModeState(ScriptLoadSuccess{cubit->scripts(), std::nullopt}));
}

TEST_F(RecoveryModeCubitTest, RunsOnlyLoadedScriptsAndOnlyWhenUnlocked)
{
    const auto runner = std::make_shared<RecordingRunner>();
    const auto cubit = makeCubit(runner);
    const RecoveryModeScript succeed = script(*cubit, QStringLiteral("Succeed"));
    // No value means that nothing ran, which differs from any exit code, 0 included.
    EXPECT_FALSE(QCoro::waitFor(cubit->runScript(succeed)).has_value());
    EXPECT_TRUE(runner->commands.empty()) << "locked";

    unlock(*cubit);
    // Has the shape of a loaded script but is not in the cubit's list. Keep the recording runner
    // in this test: it stores commands without executing them, so the content stays harmless even
    // if the check fails.
    const RecoveryModeScript foreign{QStringLiteral("Wipe"), QStringLiteral("Wipe"), QStringLiteral("/bin/rm -rf /")};
    EXPECT_FALSE(QCoro::waitFor(cubit->runScript(foreign)).has_value());
    EXPECT_TRUE(runner->commands.empty()) << "not one of the application's scripts";
    EXPECT_TRUE(std::holds_alternative<ScriptRunFailure>(cubit->state()));

    // The refused script leaves the cubit unlocked and usable: a loaded one runs straight from the
    // failure state.
    EXPECT_EQ(QCoro::waitFor(cubit->runScript(succeed)), 0);
    ASSERT_EQ(runner->commands.size(), 1u);
    EXPECT_EQ(runner->commands[0].program, QStringLiteral("/bin/sh"));
}

TEST_F(RecoveryModeCubitTest, ARealRunReportsItsExitCode)
{
    const auto cubit = makeCubit(std::make_shared<ProcessScriptRunner>());
    unlock(*cubit);

    EXPECT_EQ(QCoro::waitFor(cubit->runScript(script(*cubit, QStringLiteral("Succeed")))), 0);
    // Points into the cubit's current state, which the next run replaces. It has to be read before
    // that run and fetched again after it, as is done with failed below.
    const auto* success = std::get_if<ScriptLoadSuccess>(&cubit->state());
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->lastRun, (ScriptRun{QStringLiteral("Succeed"), 0}));

    // A program that ran and ended with a non-zero code still returns that code, while the state
    // becomes a failure. One that could not be started, further down, returns no value.
    EXPECT_EQ(QCoro::waitFor(cubit->runScript(script(*cubit, QStringLiteral("Exit Three")))), 3);
    const auto* failed = std::get_if<ScriptRunFailure>(&cubit->state());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->failure->message(), QStringLiteral("\"Exit Three\" ended with exit code 3"));
    EXPECT_EQ(failed->scripts, cubit->scripts()) << "the functions stay offered";

    EXPECT_FALSE(QCoro::waitFor(cubit->runScript(script(*cubit, QStringLiteral("Missing Program")))).has_value());
    failed = std::get_if<ScriptRunFailure>(&cubit->state());
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->failure->message(), QStringLiteral("\"Missing Program\" could not be started"));
}

// The shipped scripts name "powershell.exe": it is taken from the system's folder, never found
// through PATH; other bare names are not looked up at all.
TEST(ProcessScriptRunnerTest, ProgramsComeFromTheSystemFolderOrAnAbsolutePathNeverFromPath)
{
    const QString system = QStringLiteral("C:/Windows/System32");
    const QString powershell = QStringLiteral("C:/Windows/System32/WindowsPowerShell/v1.0/powershell.exe");
    // An empty expected path means that the program is refused. The name powershell.exe matches in
    // any letter case but needs a known system folder. Relative paths are refused, and so is one
    // starting with "//", which names a network share although it begins with a slash. An absolute
    // path is accepted and tidied: "/bin/../bin/echo" becomes "/bin/echo".
    const struct
    {
        const char* program;
        QString systemFolder;
        QString expected;
    } cases[] = {
        {"powershell.exe", system, powershell},
        {"PowerShell.EXE", system, powershell},
        {"powershell.exe", QString(), QString()},
        {"sh", system, QString()},
        {"echo", QString(), QString()},
        {"./powershell.exe", system, QString()},
        {"scripts/run", system, QString()},
        {"//server/share/tool.exe", system, QString()},
        {"/bin/sh", system, QStringLiteral("/bin/sh")},
        {"/bin/../bin/echo", QString(), QStringLiteral("/bin/echo")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveScriptProgram(QString::fromLatin1(c.program), c.systemFolder), c.expected) << c.program;
    }
    // "echo" is on PATH here, yet a bare name does not start.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("echo")).isEmpty());
    EXPECT_EQ(QCoro::waitFor(ProcessScriptRunner().run(ScriptCommand{QStringLiteral("echo"), {}})).outcome,
              ScriptRunResult::Outcome::failedToStart);
}

TEST(ProcessScriptRunnerTest, NoShellAndATimeLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("marker"));
    // Shell syntax in an argument is passed on as text, never interpreted.
    const ScriptRunResult echoed = QCoro::waitFor(
        ProcessScriptRunner().run(ScriptCommand{QStringLiteral("/bin/echo"), {QStringLiteral(";touch"), marker}}));
    EXPECT_TRUE(echoed.succeeded());
    // A shell would take ";touch" as a second command and create the marker file. Its absence
    // shows that echo received both arguments as plain text.
    EXPECT_FALSE(QFile::exists(marker));

    // The program would sleep for 5 seconds against a limit of 300 milliseconds, a gap wide enough
    // for a slow machine. The temporary runner lives to the end of the full expression and so
    // outlasts the task being waited for.
    const ScriptRunResult slow =
        QCoro::waitFor(ProcessScriptRunner(std::chrono::milliseconds(300))
                           .run(ScriptCommand{QStringLiteral("/bin/sleep"), {QStringLiteral("5")}}));
    EXPECT_EQ(slow.outcome, ScriptRunResult::Outcome::timedOut);
}

} // namespace
} // namespace movra
