#pragma once

#include <QString>

namespace movra {

// The identifier of this running instance of the application: a random version-4
// UUID (lower case, with hyphens), made at first use and kept until the process
// ends. Sent with every backend call; compared with the origin of change events.
class ClientId
{
public:
    static const ClientId& instance();

    const QString& value() const { return m_value; }
    const QString& toString() const { return m_value; }

    ClientId(const ClientId&) = delete;
    ClientId& operator=(const ClientId&) = delete;

private:
    ClientId();
    QString m_value;
};

} // namespace movra
