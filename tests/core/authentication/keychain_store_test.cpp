// The previous accounts in the platform's real secret store (run on a
// private D-Bus session with a fresh keyring), and the refusal to fall back
// to a clear-text file when no secret store is reachable.
#include "core/authentication/previous_accounts/keychain_secure_store.h"
#include "core/authentication/previous_accounts/local_user_repository_secure_storage.h"
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QUuid>

#include <QCoroTask>

#include <gtest/gtest.h>

namespace movra {
namespace {

// A service name of its own per run, so runs never see each other's entries.
QString freshService()
{
    return QStringLiteral("movra_quarro_test_") + QUuid::createUuid().toString(QUuid::Id128);
}

template <class T>
std::optional<T> attempt(QCoro::Task<T> task, QString* error)
{
    try {
        return QCoro::waitFor(std::move(task));
    } catch (const SecureStoreException& e) {
        *error = QString::fromStdString(e.what());
        return std::nullopt;
    }
}

bool attemptVoid(QCoro::Task<> task, QString* error)
{
    try {
        QCoro::waitFor(std::move(task));
        return true;
    } catch (const SecureStoreException& e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
}

TEST(KeychainStore, WritesReadsOverwritesAndRemoves)
{
    auto store = std::make_shared<KeychainSecureStore>(freshService());
    QString error;
    const auto missing = attempt(store->read(QStringLiteral("user")), &error);
    ASSERT_TRUE(missing.has_value()) << error.toStdString();
    EXPECT_FALSE(missing->has_value());

    ASSERT_TRUE(attemptVoid(store->write(QStringLiteral("user"), QStringLiteral("[1]")), &error)) << error.toStdString();
    ASSERT_TRUE(attemptVoid(store->write(QStringLiteral("user"), QStringLiteral("[2]")), &error)) << error.toStdString();
    const auto overwritten = attempt(store->read(QStringLiteral("user")), &error);
    ASSERT_TRUE(overwritten.has_value()) << error.toStdString();
    EXPECT_EQ(*overwritten, std::optional<QString>(QStringLiteral("[2]")));

    ASSERT_TRUE(attemptVoid(store->remove(QStringLiteral("user")), &error)) << error.toStdString();
    const auto removed = attempt(store->read(QStringLiteral("user")), &error);
    ASSERT_TRUE(removed.has_value()) << error.toStdString();
    EXPECT_FALSE(removed->has_value());
    EXPECT_TRUE(attemptVoid(store->remove(QStringLiteral("user")), &error)) << "removing a missing entry is fine";
}

TEST(KeychainStore, PreviousAccountsRoundTrip)
{
    auto store = std::make_shared<KeychainSecureStore>(freshService());
    LocalUserRepositorySecureStorage repository(std::make_shared<UserDataSourceSecureStorage>(store));
    for (int n = 1; n <= 6; ++n) {
        const SignedInUser user{UserId(QStringLiteral("id-%1").arg(n)), QStringLiteral("u%1@example.test").arg(n),
                                QStringLiteral("F"), QStringLiteral("L")};
        ASSERT_TRUE(QCoro::waitFor(repository.create(user)).isSuccess());
    }
    const Result<QList<User>> users = QCoro::waitFor(repository.readAll());
    ASSERT_TRUE(users.isSuccess()) << users.failure()->message().toStdString();
    ASSERT_EQ(users.data().size(), 5);
    EXPECT_EQ(users.data().first().id, UserId(QStringLiteral("id-6")));
    EXPECT_EQ(users.data().last().id, UserId(QStringLiteral("id-2")));
}

TEST(KeychainUnavailable, FailsAndWritesNoFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral(".local/share")).toUtf8());

    auto store = std::make_shared<KeychainSecureStore>(freshService());
    LocalUserRepositorySecureStorage repository(std::make_shared<UserDataSourceSecureStorage>(store));
    const SignedInUser user{UserId(QStringLiteral("id-1")), QStringLiteral("secret-mail@example.test"),
                            QStringLiteral("F"), QStringLiteral("L")};
    const Result<UserId> written = QCoro::waitFor(repository.create(user));
    ASSERT_TRUE(written.isFailure());
    EXPECT_EQ(written.failure()->code(), 1500);
    EXPECT_TRUE(QCoro::waitFor(repository.readAll()).isFailure());

    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext()) {
        found.append(files.next());
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace movra
