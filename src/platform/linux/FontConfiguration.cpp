/*
 * Wraps FcInit(), which does nothing more once a configuration is loaded.
 */
#include "platform/linux/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace pierlane::FontConfiguration {

void load()
{
    FcInit();
}

} // namespace pierlane::FontConfiguration
