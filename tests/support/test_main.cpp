#include <QApplication>
#include <QByteArray>
#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt's own words for a widget or object owned twice or touched after its owner deleted it. Each is
// a fault of the code under test: the heap is already damaged when Qt says it, so the test stops
// here, where the stack still shows who did it.
constexpr const char* kOwnershipFaults[] = {
    "shared QObject was deleted directly",
    "QObject::setParent: Cannot set parent, new parent is in a different thread",
    "QObject: Cannot create children for a parent that is in a different thread",
    "Cannot send events to objects owned by a different thread",
    "Timers cannot be stopped from another thread",
};

QtMessageHandler previousHandler = nullptr;

void failOnOwnershipFaults(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (previousHandler) {
        previousHandler(type, context, message);
    }
    for (const char* fault : kOwnershipFaults) {
        if (message.contains(QLatin1String(fault))) {
            std::fprintf(stderr, "Ownership fault reported by Qt: %s\n", qPrintable(message));
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Tests never need a display; a developer can still override the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    previousHandler = qInstallMessageHandler(failOnOwnershipFaults);
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
