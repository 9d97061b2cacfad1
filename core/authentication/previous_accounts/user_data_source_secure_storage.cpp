/*
 * Keeps the list of remembered accounts as one JSON array under a single key of the secure store.
 * Reading decodes the whole text; adding an account reads the list, puts the new account first,
 * cuts the list to the limit and writes all of it back. Malformed text raises
 * StoredUsersFormatException, and errors of the store pass through unchanged.
 */
#include "core/authentication/previous_accounts/user_data_source_secure_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace movra {

UserDataSourceSecureStorage::UserDataSourceSecureStorage(std::shared_ptr<SecureStore> store, int limit)
    : m_store(std::move(store))
    , m_limit(limit)
{
}

// All or nothing: one malformed account rejects the whole list. Extra members of an object are
// ignored.
QList<UserModel> UserDataSourceSecureStorage::decode(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw StoredUsersFormatException("stored accounts are not JSON: " + error.errorString().toStdString());
    }
    if (!document.isArray()) {
        throw StoredUsersFormatException("stored accounts are not a JSON array");
    }
    QList<UserModel> models;
    for (const QJsonValue& element : document.array()) {
        if (!element.isObject()) {
            throw StoredUsersFormatException("a stored account is not a JSON object");
        }
        const QJsonObject object = element.toObject();
        auto member = [&object](const char* name) {
            const QJsonValue value = object.value(QLatin1String(name));
            // A missing member comes back as an undefined value, so this test covers absent, null
            // and non-text members alike.
            if (!value.isString()) {
                throw StoredUsersFormatException(std::string("a stored account has no text member \"") + name + '"');
            }
            return value.toString();
        };
        models.append(UserModel{member("id"), member("email"), member("firstName"), member("lastName")});
    }
    return models;
}

QString UserDataSourceSecureStorage::encode(const QList<UserModel>& models)
{
    // Written by hand so that the members keep their order: id, email, firstName, lastName.
    auto quoted = [](const QString& value) {
        // QJsonDocument holds only arrays and objects, so the text is escaped inside an array and
        // the brackets are cut off: Ann gives ["Ann"], 7 bytes, of which the middle 5 are kept.
        const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    };
    QStringList objects;
    for (const UserModel& model : models) {
        objects.append(
            QStringLiteral("{\"id\":%1,\"email\":%2,\"firstName\":%3,\"lastName\":%4}")
                .arg(quoted(model.id), quoted(model.email), quoted(model.firstName), quoted(model.lastName)));
    }
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

QCoro::Task<QList<UserModel>> UserDataSourceSecureStorage::readAll()
{
    const std::shared_ptr<SecureStore> store = m_store;
    const QString key = QString::fromLatin1(kKey);
    const std::optional<QString> stored = co_await store->read(key);
    // A key without an entry reads as an empty list, not as an error.
    co_return decode(stored.value_or(QStringLiteral("[]")));
}

QCoro::Task<UserModel> UserDataSourceSecureStorage::create(UserModel model)
{
    const std::shared_ptr<SecureStore> store = m_store;
    const int limit = m_limit;
    const QString key = QString::fromLatin1(kKey);
    const std::optional<QString> stored = co_await store->read(key);
    // If the stored text cannot be decoded, this throws before the write and the old entry stays
    // untouched.
    const QList<UserModel> old = decode(stored.value_or(QStringLiteral("[]")));
    QList<UserModel> updated{model};
    for (const UserModel& existing : old) {
        // An account that signs in again moves to the front instead of appearing twice: with A, B,
        // C stored, adding B gives B, A, C.
        if (existing.id != model.id) {
            updated.append(existing);
        }
    }
    // The oldest accounts fall off the end: with a limit of 3, adding D to A, B, C keeps D, A, B.
    if (updated.size() > limit) {
        updated.resize(limit);
    }
    // Overwritten in place: removing the entry first would lose every account
    // if the write then failed.
    const QString text = encode(updated);
    co_await store->write(key, text);
    co_return model;
}

} // namespace movra
