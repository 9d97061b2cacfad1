/*
 * Replaces the box repository in tests by routing each repository method to a public FakeCall
 * member. An override passes its arguments on and returns the member's task unchanged, so the way
 * a test sets up that member decides the outcome. The members are independent of each other:
 * creating a box through one does not make it readable through another. Two helpers work across
 * all members, one to delay the answers and one to count them.
 */
#pragma once

// Boxes, each call scriptable and recorded.

#include "core/repositories/box/domain/box_repository.h"
#include "testing/fakes/fake_call.h"

#include <chrono>
#include <utility>

namespace movra::testing {

class FakeBoxRepository : public BoxRepository
{
public:
    // The first template argument is the value inside the Result, and the others are the
    // parameters of the method. The text names the repository method the member stands for.
    FakeCall<Box, BoxSerialNumber> onRead{QStringLiteral("BoxRepository::read")};
    FakeCall<BoxStatusEntity, BoxSerialNumber> onReadBoxStatus{QStringLiteral("BoxRepository::readBoxStatus")};
    FakeCall<BoxConfig, BoxSerialNumber> onReadBoxConfig{QStringLiteral("BoxRepository::readBoxConfig")};
    FakeCall<QList<BoxSerialNumber>, TenantId> onReadAll{QStringLiteral("BoxRepository::readAll")};
    // Takes a whole configuration but answers with a serial number, so the two types differ from
    // those of onReadBoxConfig.
    FakeCall<BoxSerialNumber, BoxConfig> onCreateBoxConfig{QStringLiteral("BoxRepository::createBoxConfig")};
    FakeCall<BoxSerialNumber, BoxConfig> onUpdateBoxConfig{QStringLiteral("BoxRepository::updateBoxConfig")};
    FakeCall<BoxSerialNumber, BoxSerialNumber> onDeleteBox{QStringLiteral("BoxRepository::deleteBox")};
    FakeCall<bool, BoxSerialNumber> onIsSerialNumberValid{QStringLiteral("BoxRepository::isSerialNumberValid")};
    FakeCall<bool, BoxSerialNumber> onReadBoxIsOnlineAsync{QStringLiteral("BoxRepository::readBoxIsOnlineAsync")};
    FakeCall<BoxSerialNumber, BoxSerialNumber> onUpdateBoxVersion{QStringLiteral("BoxRepository::updateBoxVersion")};
    FakeCall<RemoteBoxAccessInfo, BoxSerialNumber> onReadRemoteAccessBoxInformation{
        QStringLiteral("BoxRepository::readRemoteAccessBoxInformation")};
    // With no parameter types after the answer type, the member is called without arguments.
    FakeCall<bool> onLabProfilesAvailable{QStringLiteral("BoxRepository::labProfilesAvailable")};
    FakeCall<QList<LabProfileGroup>> onReadAvailableLabProfileGroups{
        QStringLiteral("BoxRepository::readAvailableLabProfileGroups")};

    // Every call of this repository answers later on the event loop.
    void answerAfter(std::chrono::milliseconds delay)
    {
        // The members are listed by hand. A call added to this class has to be added here and in
        // answered() as well, or it would keep its own timing and be missing from the total.
        onRead.after(delay);
        onReadBoxStatus.after(delay);
        onReadBoxConfig.after(delay);
        onReadAll.after(delay);
        onCreateBoxConfig.after(delay);
        onUpdateBoxConfig.after(delay);
        onDeleteBox.after(delay);
        onIsSerialNumberValid.after(delay);
        onReadBoxIsOnlineAsync.after(delay);
        onUpdateBoxVersion.after(delay);
        onReadRemoteAccessBoxInformation.after(delay);
        onLabProfilesAvailable.after(delay);
        onReadAvailableLabProfileGroups.after(delay);
    }
    // Answers handed back so far by all calls (a test waits for them so no call outlives it).
    int answered() const
    {
        // One sum over every member: two answered reads and one answered delete give 3. It does
        // not tell which call answered; for that, ask the single member.
        return onRead.answered() + onReadBoxStatus.answered() + onReadBoxConfig.answered() + onReadAll.answered() +
               onCreateBoxConfig.answered() + onUpdateBoxConfig.answered() + onDeleteBox.answered() +
               onIsSerialNumberValid.answered() + onReadBoxIsOnlineAsync.answered() + onUpdateBoxVersion.answered() +
               onReadRemoteAccessBoxInformation.answered() + onLabProfilesAvailable.answered() +
               onReadAvailableLabProfileGroups.answered();
    }

    // This and the other overrides are plain functions, not coroutines: they hand back the
    // member's task without awaiting it. The argument arrives by value and is moved on, which
    // avoids a second copy.
    QCoro::Task<Result<Box>> read(BoxSerialNumber serialNumber) override { return onRead(std::move(serialNumber)); }
    QCoro::Task<Result<BoxStatusEntity>> readBoxStatus(BoxSerialNumber serialNumber) override
    {
        return onReadBoxStatus(std::move(serialNumber));
    }
    QCoro::Task<Result<BoxConfig>> readBoxConfig(BoxSerialNumber serialNumber) override
    {
        return onReadBoxConfig(std::move(serialNumber));
    }
    QCoro::Task<Result<QList<BoxSerialNumber>>> readAll(TenantId tenantId) override
    {
        return onReadAll(std::move(tenantId));
    }
    // The configuration goes to the member as given, with no check or storage here, so a test has
    // to script the serial number it expects back.
    QCoro::Task<Result<BoxSerialNumber>> createBoxConfig(BoxConfig config) override
    {
        return onCreateBoxConfig(std::move(config));
    }
    QCoro::Task<Result<BoxSerialNumber>> updateBoxConfig(BoxConfig config) override
    {
        return onUpdateBoxConfig(std::move(config));
    }
    QCoro::Task<Result<BoxSerialNumber>> deleteBox(BoxSerialNumber serialNumber) override
    {
        return onDeleteBox(std::move(serialNumber));
    }
    // No format rule is applied to the serial number; true or false comes from the member alone.
    QCoro::Task<Result<bool>> isSerialNumberValid(BoxSerialNumber serialNumber) override
    {
        return onIsSerialNumberValid(std::move(serialNumber));
    }
    QCoro::Task<Result<bool>> readBoxIsOnlineAsync(BoxSerialNumber serialNumber) override
    {
        return onReadBoxIsOnlineAsync(std::move(serialNumber));
    }
    QCoro::Task<Result<BoxSerialNumber>> updateBoxVersion(BoxSerialNumber serialNumber) override
    {
        return onUpdateBoxVersion(std::move(serialNumber));
    }
    QCoro::Task<Result<RemoteBoxAccessInfo>> readRemoteAccessBoxInformation(BoxSerialNumber serialNumber) override
    {
        return onReadRemoteAccessBoxInformation(std::move(serialNumber));
    }
    // The answer is not derived from the profile groups, so a test that needs the two to agree has
    // to script both members.
    QCoro::Task<Result<bool>> labProfilesAvailable() override { return onLabProfilesAvailable(); }
    QCoro::Task<Result<QList<LabProfileGroup>>> readAvailableLabProfileGroups() override
    {
        return onReadAvailableLabProfileGroups();
    }
};

} // namespace movra::testing
