// The entry of the message digest module: the application loads it the first
// time a digest is made (ModuleMessageDigests), so that libcrypto is mapped
// only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/OpenSslMessageDigests.h"

extern "C" Q_DECL_EXPORT pierlane::MessageDigests* pierlane_create_message_digests()
{
    return new pierlane::OpenSslMessageDigests();
}
