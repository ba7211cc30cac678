/*
 * Makes SHA-256 digests through libcrypto: a started context moves into a digest object, which
 * takes the data and yields the raw hash bytes.
 */
#include "platform/linux/OpenSslMessageDigests.h"

#include <openssl/evp.h>

namespace pierlane {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

class OpenSslDigest : public MessageDigest {
public:
    explicit OpenSslDigest(Context context)
        : m_context(std::move(context))
    {
    }
    void addData(const char* data, qsizetype size) override
    {
        // A failed update sticks in m_ok: later data is skipped and result() returns empty bytes
        // instead of a hash of part of the data.
        if (size > 0)
            m_ok = m_ok && EVP_DigestUpdate(m_context.get(), data, size_t(size)) == 1;
    }
    // Finalises the context, so it is called once, after the last addData().
    QByteArray result() override
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char*>(digest), qsizetype(length));
    }

private:
    Context m_context;
    bool m_ok = true;
};

} // namespace

std::unique_ptr<MessageDigest> OpenSslMessageDigests::createSha256()
{
    Context context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return nullptr;
    return std::make_unique<OpenSslDigest>(std::move(context));
}

} // namespace pierlane
