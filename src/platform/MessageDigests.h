#pragma once

// Message digests of byte streams. The Local utilities' checksum feeds a
// file through one, step by step. The application's backend is OpenSSL's
// libcrypto in a module of its own (ModuleMessageDigests), which uses the
// processor's SHA instructions where it has them; QtMessageDigests hashes
// with Qt alone, for tests and when the module does not load. Both give the
// same digest for the same bytes.
//
// A digest object belongs to one thread at a time; the factory may be asked
// from any thread.

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace pierlane {

// One digest being computed.
class MessageDigest {
public:
    virtual ~MessageDigest() = default;
    // Adds the next `size` bytes at `data`.
    virtual void addData(const char* data, qsizetype size) = 0;
    // The digest of every byte added (32 bytes for SHA-256); empty when the
    // backend failed on the way. Call once, last.
    virtual QByteArray result() = 0;
};

class MessageDigests {
public:
    virtual ~MessageDigests() = default;
    // A new SHA-256 (FIPS 180-4) with nothing added yet; none when the
    // backend cannot make one (out of memory).
    virtual std::unique_ptr<MessageDigest> createSha256() = 0;
};

} // namespace pierlane
