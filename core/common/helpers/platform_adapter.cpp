/*
 * Hands out one shared adapter, built on the first call.
 */
#include "core/common/helpers/platform_adapter.h"

namespace movra {

PlatformAdapter& PlatformAdapter::getInstance()
{
    static PlatformAdapter desktop;
    return desktop;
}

} // namespace movra
