/*
 * Runs the fake backend executable as a child process and talks to it as a real client would. The
 * port parsed from its first output line configures a TLS client, whose single ReadBox call must
 * succeed. Termination must then give exit code 0, and a second launch with a bad port must exit
 * with 2.
 */
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace movra {
namespace {

// Writes to ok only after the reply arrives, so the pointed-to optional must outlive the call;
// empty means still pending.
QCoro::Task<> readBox(const BoxDataSourceTulmApi& boxes, std::optional<bool>* ok)
{
    auto result = co_await boxes.call(&BoxService::StubInterface::async_interface::ReadBox, ReadBoxRequest{});
    *ok = result.isSuccess();
}

// The program the "dev" environment runs: it tells its port and serves TLS with the test CA.
TEST(TulmFakeBackendProgram, ServesOnThePortItPrintsUntilTerminated)
{
    QProcess program;
    // Without the seed every method answers with an empty response.
    program.start(QStringLiteral(TULM_FAKE_BACKEND_PROGRAM),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--empty")});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForReadyRead(10000));
    const QString line = QString::fromUtf8(program.readLine()).trimmed();
    const auto match = QRegularExpression(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$")).match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();

    BoxDataSourceTulmApi boxes(
        GrpcConfig{QStringLiteral("127.0.0.1"), match.captured(1).toInt(), true, QStringLiteral(MOVRA_TEST_CA_FILE)});
    std::optional<bool> ok;
    readBox(boxes, &ok);
    QElapsedTimer timer;
    timer.start();
    // The reply is delivered through the Qt event loop, so blocking here without processEvents
    // would leave ok empty until the 20-second limit.
    while (!ok && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QProcess refused;
    // 99999 exceeds 65535, the highest TCP port.
    refused.start(QStringLiteral(TULM_FAKE_BACKEND_PROGRAM), {QStringLiteral("--port"), QStringLiteral("99999")});
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 2);
}

} // namespace
} // namespace movra
