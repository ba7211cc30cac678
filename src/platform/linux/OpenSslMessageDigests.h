#pragma once

// Message digests through OpenSSL's libcrypto (the EVP digest interface),
// which picks the processor's SHA extensions or vector code at run time: on
// machines with SHA-NI several times the speed of portable C.

#include "platform/MessageDigests.h"

namespace pierlane {

class OpenSslMessageDigests : public MessageDigests {
public:
    std::unique_ptr<MessageDigest> createSha256() override;
};

} // namespace pierlane
