// NotificationService over the store: the switches of the signed-in user (e-mail on, push off
// until changed) and the device tokens registered for push messages.
#include "testing/tulm_fake_store/seed_ids.h"
#include "testing/tulm_fake_store/store_services.h"

#include "tulm_api/proto/user_tenant.pb.h"

#include <google/protobuf/empty.pb.h>
#include <google/protobuf/wrappers.pb.h>

namespace movra::fake {

namespace {

// Reads the signed-in user afresh on each call, so handlers follow a change of that row. With no
// such row the result is an empty string, not an error.
std::string currentUserId(const FakeStore& store)
{
    const auto id = store.get<google::protobuf::StringValue>(seed::kCurrentUserTable, "current");
    return id ? id->value() : std::string();
}

FakeReply invalidToken()
{
    return FakeReply::failure(grpc::StatusCode::INVALID_ARGUMENT, "no device token", "error_StandardValidation");
}

} // namespace

// Each handler captures the shared pointer by value, so the store lives at least as long as the
// returned table.
std::shared_ptr<FakeServiceBehaviour> notificationBehaviour(std::shared_ptr<FakeStore> store)
{
    auto methods = std::make_shared<FakeMethodTable>();
    methods->onCall("ReadNotificationSettings", [store](const FakeCall&) {
        ReadNotificationSettingsResponse response;
        auto settings =
            store->get<NotificationSetting_NotificationServiceDto>(seed::kNotificationTable, currentUserId(*store));
        // A user without a row gets defaults that go into the reply but not into the store; a read
        // thus leaves the table as it was.
        if (!settings) {
            settings.emplace();
            settings->set_isemailnotificationactive(true);
        }
        *response.mutable_settings() = *settings;
        return FakeReply::of(response);
    });
    methods->onCall("UpdateNotificationSettings", [store](const FakeCall& call) {
        const auto settings = call.requestAs<UpdateNotificationSettingsRequest>().settings();
        // The whole message is stored, not merged with the old row, so a switch the client leaves
        // unset is saved as off.
        store->put(seed::kNotificationTable, currentUserId(*store), settings);
        UpdateNotificationSettingsResponse response;
        *response.mutable_settings() = settings;
        return FakeReply::of(response);
    });
    methods->onCall("RegisterDevice", [store](const FakeCall& call) {
        const std::string token = call.requestAs<RegisterDeviceRequest>().device().device_token();
        if (token.empty())
            return invalidToken();
        google::protobuf::StringValue owner;
        owner.set_value(currentUserId(*store));
        // The token is the key, so registering it again under another user hands the same row to
        // that user instead of adding a second.
        store->put(seed::kDeviceTokenTable, token, owner);
        RegisterDeviceResponse response;
        response.set_id(FakeStore::newId());
        return FakeReply::of(response);
    });
    methods->onCall("DeregisterDevice", [store](const FakeCall& call) {
        const std::string token = call.requestAs<DeregisterDeviceRequest>().device().device_token();
        if (token.empty())
            return invalidToken();
        const auto owner = store->get<google::protobuf::StringValue>(seed::kDeviceTokenTable, token);
        // Two states count as not registered: no row at all, and a row whose owner
        // DeregisterDevice blanked. A second deregistration of one token therefore gets NOT_FOUND,
        // until RegisterDevice sets an owner again.
        if (!owner || owner->value().empty())
            return FakeReply::failure(grpc::StatusCode::NOT_FOUND, "device not registered", "error_StandardNotFound");
        // Kept as a row without owner: a token change is nothing the change stream reports.
        store->put(seed::kDeviceTokenTable, token, google::protobuf::StringValue());
        return FakeReply::of(google::protobuf::Empty());
    });
    return methods;
}

} // namespace movra::fake
