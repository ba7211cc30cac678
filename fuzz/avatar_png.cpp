// Avatar pictures from an avatar loader, and avatar keys: whatever the bytes,
// the checks never crash; bytes the picture check accepts are a small still
// PNG by their header (size, signature, IHDR first, both sides 1 to 256, no
// animation chunk), and when they decode, the picture has the header's
// sides; text the key check accepts is 64 characters.

#include "FuzzSupport.h"

#include "agents/AgentBotAvatarCache.h"

#include <QImage>
#include <QString>
#include <QtEndian>

#include <cstring>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    if (AgentBotAvatarCache::isKey(QString::fromUtf8(bytes)))
        PIERLANE_FUZZ_CHECK(QString::fromUtf8(bytes).size() == 64);

    if (!AgentBotAvatarCache::isPNG(bytes))
        return 0;
    PIERLANE_FUZZ_CHECK(size >= 33 && size <= 262'144);
    PIERLANE_FUZZ_CHECK(std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0);
    PIERLANE_FUZZ_CHECK(std::memcmp(data + 12, "IHDR", 4) == 0);
    PIERLANE_FUZZ_CHECK(!bytes.contains("acTL"));
    const quint32 width = qFromBigEndian<quint32>(data + 16);
    const quint32 height = qFromBigEndian<quint32>(data + 20);
    PIERLANE_FUZZ_CHECK(width >= 1 && width <= 256 && height >= 1 && height <= 256);
    // What the avatar view does with accepted bytes.
    const QImage image = QImage::fromData(bytes, "PNG");
    if (!image.isNull())
        PIERLANE_FUZZ_CHECK(quint32(image.width()) == width && quint32(image.height()) == height);
    return 0;
}
