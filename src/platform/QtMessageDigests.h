#pragma once

// The message digests of Qt's own hash code (QCryptographicHash): no system
// library beyond Qt, so tests and a build without the OpenSSL module use it.

#include "platform/MessageDigests.h"

namespace pierlane {

class QtMessageDigests : public MessageDigests {
public:
    std::unique_ptr<MessageDigest> createSha256() override;
};

} // namespace pierlane
