#pragma once

#include "core/design/theme/movra_color.h"
#include "core/repositories/user/domain/user_types.h"

#include <functional>

namespace movra {

// A user's colour scheme as the appearance to show; `system` asks the platform at the moment of
// the call.
struct SystemColorMapper
{
    static Brightness toBrightness(SystemColor color, const std::function<Brightness()>& platformBrightness)
    {
        switch (color) {
        case SystemColor::light: return Brightness::light;
        case SystemColor::dark: return Brightness::dark;
        case SystemColor::system: break;
        }
        return platformBrightness ? platformBrightness() : Brightness::light;
    }
};

} // namespace movra
