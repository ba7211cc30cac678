#pragma once

// Message digests through the OpenSSL backend built as a loadable module:
// libcrypto is mapped the first time a digest is made, never by a process
// that hashes nothing. Without the module, digests are Qt's own
// (QtMessageDigests): the same values, only slower.

#include "platform/BackendModule.h"
#include "platform/MessageDigests.h"
#include "platform/QtMessageDigests.h"

namespace pierlane {

class ModuleMessageDigests : public MessageDigests {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleMessageDigests(QStringList folders = {});
    ~ModuleMessageDigests() override;

    std::unique_ptr<MessageDigest> createSha256() override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before the first digest).
    bool isLoaded() const;

private:
    BackendModuleObject<MessageDigests> m_digests;
    QtMessageDigests m_fallback;
};

} // namespace pierlane
