#pragma once

#include <QString>

#include <QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

namespace movra {

// A store error (locked, no secret service, denied). Carries no secret.
class SecureStoreException : public std::runtime_error
{
public:
    explicit SecureStoreException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A key-value store whose values the platform keeps encrypted for the
// current user. Operations throw SecureStoreException on failure; there is
// deliberately no fallback to an unencrypted file.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    // Nothing when the key has no entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a missing entry is not an error.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace movra
