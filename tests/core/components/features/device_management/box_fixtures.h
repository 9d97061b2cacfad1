#pragma once

// Boxes and failures the box tests build on, and a wait for the event loop.

#include "core/repositories/box/domain/box_repository.h"
#include "tulm_api/failures/grpc_failure.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

namespace movra::testing {

inline FailurePtr grpcFailure(const QString& key)
{
    return std::make_shared<const GrpcFailure>(14, QStringLiteral("unavailable"), key);
}

inline FailurePtr notFound()
{
    return std::make_shared<const GrpcEntityNotFoundFailure>(5, QStringLiteral("not found"));
}

inline Box makeBox(const QString& serial, BoxMode mode, const QString& name = QStringLiteral("Labor"),
                   const QString& version = QStringLiteral("4.2.1"))
{
    Box box;
    box.status.serialNumber = BoxSerialNumber(serial);
    box.status.mode = mode;
    box.status.version = version;
    box.config.serialNumber = BoxSerialNumber(serial);
    box.config.name = name;
    box.config.tenantId = TenantId(QStringLiteral("tenant-1"));
    return box;
}

// Runs the event loop until `done` holds or the time is up; true when it holds.
inline bool processUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace movra::testing
