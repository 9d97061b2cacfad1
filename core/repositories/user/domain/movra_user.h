#pragma once

#include "core/repositories/reference_data/domain/movra_reference.h"
#include "core/repositories/user/domain/user_types.h"
#include "tulm_api/conversions/date_time.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QString>

#include <iosfwd>
#include <memory>
#include <optional>

namespace movra {

// The personal data of a person.
struct HumanUserData
{
    QString title; // empty when none
    Salutation salutation = Salutation::unspecified;
    QString firstName;
    QString lastName;
    std::optional<SystemLanguageReference> systemLanguageId;
    SystemColor systemColor = SystemColor::system;

    HumanUserData copyWith(std::optional<QString> title = std::nullopt,
                           std::optional<Salutation> salutation = std::nullopt,
                           std::optional<QString> firstName = std::nullopt,
                           std::optional<QString> lastName = std::nullopt,
                           std::optional<std::optional<SystemLanguageReference>> systemLanguageId = std::nullopt,
                           std::optional<SystemColor> systemColor = std::nullopt) const;

    bool operator==(const HumanUserData&) const = default;
};

// When the user accepted the legal documents.
struct LegalData
{
    std::optional<DateTime> termsOfUseAgreementTimestampUtc;
    std::optional<DateTime> privacyPolicyAgreementTimestampUtc;
    bool hasTermsOfUseAccepted = false;
    bool hasPrivacyPolicyAccepted = false;

    bool operator==(const LegalData&) const = default;
};

// The membership of a person in one practice.
struct TenantUserData
{
    TenantId tenantId;
    MovraTenantUserType tenantUserType = MovraTenantUserType::administrator;
    QList<QString> qualifications;
    QList<UserId> connectedUserIds;
    bool inviteFinished = false;
    bool inviteExpired = false;

    bool operator==(const TenantUserData&) const = default;
};

struct PartnerUserData
{
    UserId partnerId; // the partner company, kept as the backend sends it
    PartnerUserType partnerUserType = PartnerUserType::partnerAdministrator;

    bool operator==(const PartnerUserData&) const = default;
};

struct SystemTenantUserData
{
    TenantId tenantId;
    std::optional<SystemLanguageReference> systemLanguageId;

    bool operator==(const SystemTenantUserData&) const = default;
};

struct SystemPartnerUserData
{
    PartnerId partnerId;
    std::optional<SystemLanguageReference> systemLanguageId;

    bool operator==(const SystemPartnerUserData&) const = default;
};

// One practice of the signed-in user, as the sign-in lists them.
struct TenantState
{
    TenantId tenantId;

    bool operator==(const TenantState&) const = default;
};

// A user of the backend. Abstract; shared immutable through MovraUserPtr. Two users are equal when
// they are of the same class and the fields that class compares are equal.
class MovraUser
{
public:
    virtual ~MovraUser() = default;

    const UniqueId& azureB2cId() const { return m_azureB2cId; }
    const UserId& userId() const { return m_userId; }
    const QString& email() const { return m_email; }
    MovraUserType userType() const { return m_userType; }

    // The class name, as failures and text forms name it ("MovraUserTenant").
    virtual QString className() const = 0;
    // "MovraUserTenant(userId: …, email: …)"; carries no personal data beyond these.
    QString toString() const;

    bool operator==(const MovraUser& other) const;

protected:
    MovraUser(UniqueId azureB2cId, UserId userId, QString email, MovraUserType userType)
        : m_azureB2cId(std::move(azureB2cId))
        , m_userId(std::move(userId))
        , m_email(std::move(email))
        , m_userType(userType)
    {
    }
    MovraUser(const MovraUser&) = default;
    MovraUser& operator=(const MovraUser&) = delete;

    // `other` is of the same class.
    virtual bool equalOwnFields(const MovraUser& other) const = 0;

private:
    UniqueId m_azureB2cId;
    UserId m_userId;
    QString m_email;
    MovraUserType m_userType;
};

using MovraUserPtr = std::shared_ptr<const MovraUser>;

std::ostream& operator<<(std::ostream& out, const MovraUser& user);

// A person. `legalData` takes no part in equality.
class MovraUserHuman : public MovraUser
{
public:
    MovraUserHuman(UniqueId azureB2cId, UserId userId, QString email, HumanUserData humanUserData, LegalData legalData)
        : MovraUserHuman(std::move(azureB2cId), std::move(userId), std::move(email), MovraUserType::tenantUser,
                         std::move(humanUserData), std::move(legalData))
    {
    }

    // A blank person with nil identifiers: the placeholder user of a new medical case.
    static MovraUserHuman create();

    const HumanUserData& humanUserData() const { return m_humanUserData; }
    const LegalData& legalData() const { return m_legalData; }

    QString className() const override { return QStringLiteral("MovraUserHuman"); }

protected:
    MovraUserHuman(UniqueId azureB2cId, UserId userId, QString email, MovraUserType userType,
                   HumanUserData humanUserData, LegalData legalData)
        : MovraUser(std::move(azureB2cId), std::move(userId), std::move(email), userType)
        , m_humanUserData(std::move(humanUserData))
        , m_legalData(std::move(legalData))
    {
    }

    bool equalOwnFields(const MovraUser& other) const override;

private:
    HumanUserData m_humanUserData;
    LegalData m_legalData;
};

// A person with a membership in a practice.
class MovraUserTenant final : public MovraUserHuman
{
public:
    MovraUserTenant(UniqueId azureB2cId, UserId userId, QString email, HumanUserData humanUserData, LegalData legalData,
                    TenantUserData tenantUserData)
        : MovraUserHuman(std::move(azureB2cId), std::move(userId), std::move(email), MovraUserType::tenantUser,
                         std::move(humanUserData), std::move(legalData))
        , m_tenantUserData(std::move(tenantUserData))
    {
    }

    const TenantUserData& tenantUserData() const { return m_tenantUserData; }
    QString className() const override { return QStringLiteral("MovraUserTenant"); }

protected:
    bool equalOwnFields(const MovraUser& other) const override;

private:
    TenantUserData m_tenantUserData;
};

// A person working for a partner company.
class MovraUserPartner final : public MovraUserHuman
{
public:
    MovraUserPartner(UniqueId azureB2cId, UserId userId, QString email, HumanUserData humanUserData,
                     LegalData legalData, PartnerUserData partnerUserData)
        : MovraUserHuman(std::move(azureB2cId), std::move(userId), std::move(email), MovraUserType::partnerUser,
                         std::move(humanUserData), std::move(legalData))
        , m_partnerUserData(std::move(partnerUserData))
    {
    }

    const PartnerUserData& partnerUserData() const { return m_partnerUserData; }
    QString className() const override { return QStringLiteral("MovraUserPartner"); }

protected:
    bool equalOwnFields(const MovraUser& other) const override;

private:
    PartnerUserData m_partnerUserData;
};

// The technical account of a practice's system.
class MovraUserTenantSystem final : public MovraUser
{
public:
    MovraUserTenantSystem(UniqueId azureB2cId, UserId userId, QString email, SystemTenantUserData data)
        : MovraUser(std::move(azureB2cId), std::move(userId), std::move(email), MovraUserType::systemTenantUser)
        , m_data(std::move(data))
    {
    }

    const SystemTenantUserData& systemTenantUserData() const { return m_data; }
    QString className() const override { return QStringLiteral("MovraUserTenantSystem"); }

protected:
    bool equalOwnFields(const MovraUser& other) const override;

private:
    SystemTenantUserData m_data;
};

// The technical account of a partner company's system.
class MovraUserPartnerSystem final : public MovraUser
{
public:
    MovraUserPartnerSystem(UniqueId azureB2cId, UserId userId, QString email, SystemPartnerUserData data)
        : MovraUser(std::move(azureB2cId), std::move(userId), std::move(email), MovraUserType::systemPartnerUser)
        , m_data(std::move(data))
    {
    }

    const SystemPartnerUserData& systemPartnerUserData() const { return m_data; }
    QString className() const override { return QStringLiteral("MovraUserPartnerSystem"); }

protected:
    bool equalOwnFields(const MovraUser& other) const override;

private:
    SystemPartnerUserData m_data;
};

// An invitation of a person into a practice.
struct InviteDataTenant
{
    QString email;
    HumanUserData humanUserData;
    MovraTenantUserType tenantUserType = MovraTenantUserType::unspecified;

    InviteUserType inviteUserType() const { return InviteUserType::tenant; }

    // A new row of the invitation dialog, in the given language.
    static InviteDataTenant empty(std::optional<SystemLanguageReference> systemLanguageId);

    InviteDataTenant copyWith(std::optional<QString> email = std::nullopt,
                              std::optional<HumanUserData> humanUserData = std::nullopt,
                              std::optional<MovraTenantUserType> tenantUserType = std::nullopt) const;

    bool operator==(const InviteDataTenant&) const = default;
};

// The client credentials of the reference lab's interface for the practice. The secret never
// appears in a text form.
struct AntechUserAuthenticationAccess
{
    QString clientId;
    QString clientSecret;

    // "AntechUserAuthenticationAccess(clientId: …, clientSecret: <hidden>)"
    QString toString() const;
};

void PrintTo(const AntechUserAuthenticationAccess& access, std::ostream* out);

} // namespace movra
