#include "platform/QtMessageDigests.h"

#include <QCryptographicHash>

namespace pierlane {

namespace {

class QtDigest : public MessageDigest {
public:
    explicit QtDigest(QCryptographicHash::Algorithm algorithm)
        : m_hash(algorithm)
    {
    }
    void addData(const char* data, qsizetype size) override { m_hash.addData(QByteArrayView(data, size)); }
    QByteArray result() override { return m_hash.result(); }

private:
    QCryptographicHash m_hash;
};

} // namespace

std::unique_ptr<MessageDigest> QtMessageDigests::createSha256()
{
    return std::make_unique<QtDigest>(QCryptographicHash::Sha256);
}

} // namespace pierlane
