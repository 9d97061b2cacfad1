#pragma once

#include "core/repositories/reference_data/domain/reference_entities.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QString>

#include <iosfwd>

namespace movra {

// The first three describe a box that is ready.
enum class BoxMode { online, update, warningOutdated, maintenance, offline, errorNotReachable };

QString toString(BoxMode mode);

// The state of a box as the backend last saw it.
struct BoxStatusEntity
{
    BoxSerialNumber serialNumber;
    BoxMode mode = BoxMode::online;
    QString version;          // empty when the backend sent none
    DateTime lastOnlineAtUtc; // 1970-01-01 UTC when the backend sent none

    bool operator==(const BoxStatusEntity&) const = default;
};

// The configuration of a box, as read and as written.
struct BoxConfig
{
    BoxSerialNumber serialNumber;
    QString name;
    QString ipAddress;
    QString subnetMask;
    QString gateway;
    QString dns;
    BoxLanguageEntity boxLanguage; // only its reference is sent
    CountryReference country;
    TenantId tenantId;
    BoxTimezoneReference timezone;
    // Whether the box takes its address by DHCP, as the backend holds it. No form edits it; an
    // update sends back what was read, a new box none.
    std::optional<bool> isDhcpActive;

    bool operator==(const BoxConfig&) const = default;
};

struct Box
{
    BoxStatusEntity status;
    BoxConfig config;

    bool operator==(const Box&) const = default;
};

// Remote-access data of a box. Read on demand, never cached; the password never appears in a
// text form.
struct RemoteBoxAccessInfo
{
    QString user;
    QString password;

    // "RemoteBoxAccessInfo(user: …, password: <hidden>)"
    QString toString() const;
    bool operator==(const RemoteBoxAccessInfo&) const = default;
};

void PrintTo(const RemoteBoxAccessInfo& info, std::ostream* out);

} // namespace movra
