// The entries of the message digest module: the application loads it the
// first time a digest is made or a signature checked (ModuleMessageDigests,
// ModuleSignatureVerifier), so that libcrypto is mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/OpenSslMessageDigests.h"
#include "platform/linux/OpenSslSignatureVerifier.h"

extern "C" Q_DECL_EXPORT pierlane::MessageDigests* pierlane_create_message_digests()
{
    return new pierlane::OpenSslMessageDigests();
}

extern "C" Q_DECL_EXPORT pierlane::SignatureVerifier* pierlane_create_signature_verifier()
{
    return new pierlane::OpenSslSignatureVerifier();
}
