#pragma once

// A fake backend over TLS with the seed store, shared by one test suite, plus the helpers the
// repository tests need: running a task to its result and recording the error log.

#include "core/common/logging/log.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "tulm_api/grpc/grpc_config.h"
#include "tests/support/qt_wait.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace movra::testing {

template<class T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T>* out)
{
    out->emplace(co_await std::move(task));
}

// Runs the task to completion on this thread's event loop.
template<class T>
T awaitResult(QCoro::Task<T> task)
{
    std::optional<T> out;
    storeInto(std::move(task), &out);
    EXPECT_TRUE(waitUntil([&] { return out.has_value(); }));
    return std::move(*out);
}

// Records the error-level log records, each as its name and message.
class RecordedLog
{
public:
    RecordedLog()
    {
        LoggerConfig::instance().setLogger(std::make_shared<DevLogger>([this](const DeveloperLogRecord& record) {
            if (record.level >= severity(LogLevel::error)) {
                m_errors->push_back(record.name + QLatin1Char('|') + record.message);
            }
        }));
    }
    ~RecordedLog() { LoggerConfig::instance().setLogger(std::make_shared<DevLogger>()); }
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;

    const std::vector<QString>& errors() const { return *m_errors; }
    // Exactly one error record, and it names `source`.
    bool loggedOnceBy(const QString& source) const
    {
        return m_errors->size() == 1 && m_errors->front().contains(source);
    }

private:
    std::shared_ptr<std::vector<QString>> m_errors = std::make_shared<std::vector<QString>>();
};

class SeededBackendTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        backend = new fake::FakeTulmBackend();
        std::string error;
        ASSERT_TRUE(backend->start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    // A fresh seed for every test: tests change the store.
    void SetUp() override
    {
        store = fake::installSeed(*backend);
        backend->clearCalls();
    }

    static GrpcConfig config()
    {
        return GrpcConfig{QStringLiteral("127.0.0.1"), backend->port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)};
    }

    template<class Request>
    Request lastRequest(const std::string& path)
    {
        const auto calls = backend->calls(path);
        EXPECT_FALSE(calls.empty()) << path;
        return calls.empty() ? Request() : calls.back().requestAs<Request>();
    }
    std::size_t callCount(const std::string& path) const { return backend->calls(path).size(); }

    static inline fake::FakeTulmBackend* backend = nullptr;
    std::shared_ptr<fake::FakeStore> store;
};

} // namespace movra::testing
