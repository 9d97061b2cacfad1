#pragma once

#include "tulm_api/identifiers/identifiers.h"

namespace movra {

// How the user wants to be notified.
struct NotificationSettings
{
    bool isEmailNotificationActive = false;
    bool isPushNotificationActive = false;

    bool operator==(const NotificationSettings&) const = default;
};

} // namespace movra
