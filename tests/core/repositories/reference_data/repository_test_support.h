#pragma once

// A fake backend over loopback TLS with the seed store installed, and a capture of the error log,
// for the repository tests of every feature.

#include "core/common/logging/log.h"
#include "core/repositories/cache/microsecond_clock.h"
#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"
#include "tulm_api/grpc/grpc_config.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <string>
#include <vector>

namespace movra::testing {

// One backend with the seed data per test suite (the seed is read-mostly; tests that change
// it create rows of their own).
class SeededBackendTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        backend = new fake::FakeTulmBackend();
        std::string error;
        ASSERT_TRUE(backend->start({MOVRA_TEST_SERVER_CERT_FILE, MOVRA_TEST_SERVER_KEY_FILE, 0}, &error)) << error;
        store = new std::shared_ptr<fake::FakeStore>(fake::installSeed(*backend));
    }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
        delete backend;
        backend = nullptr;
    }
    void SetUp() override
    {
        backend->clearCalls();
        LoggerConfig::instance().setLogger(
            std::make_shared<DevLogger>([this](const DeveloperLogRecord& record) { logged.push_back(record); }));
    }
    void TearDown() override { LoggerConfig::instance().setLogger(nullptr); }

    static GrpcConfig config()
    {
        return GrpcConfig{QStringLiteral("127.0.0.1"), backend->port(), true, QStringLiteral(MOVRA_TEST_CA_FILE)};
    }
    static std::size_t callCount(const std::string& path) { return backend->calls(path).size(); }

    // The error-level records a repository logged (its name is the record's message).
    std::size_t errorsLoggedBy(const QString& name) const
    {
        std::size_t count = 0;
        for (const DeveloperLogRecord& record : logged)
            if (record.message == name && record.level >= severity(LogLevel::error))
                ++count;
        return count;
    }

    static inline fake::FakeTulmBackend* backend = nullptr;
    static inline std::shared_ptr<fake::FakeStore>* store = nullptr;
    std::vector<DeveloperLogRecord> logged;
    std::shared_ptr<ManualMicrosecondClock> clock = std::make_shared<ManualMicrosecondClock>();
};

} // namespace movra::testing
