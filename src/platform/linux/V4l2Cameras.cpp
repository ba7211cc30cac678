#include "platform/linux/V4l2Cameras.h"

#include "foundation/FileDescriptor.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace pierlane::V4l2Cameras {

namespace {

QString fixedText(const __u8* text, std::size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(text);
    const auto* end = std::find(begin, begin + size, '\0');
    return QString::fromUtf8(begin, end - begin).trimmed();
}

// The n of "video<n>", or nothing for any other name.
std::optional<int> nodeNumber(const QString& name)
{
    static const QString prefix = QStringLiteral("video");
    if (!name.startsWith(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 6)
        return std::nullopt;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        if (!name.at(i).isDigit() || name.at(i).unicode() > 0x7f)
            return std::nullopt;
    }
    return name.mid(prefix.size()).toInt();
}

} // namespace

std::optional<Capability> query(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    OwnedDescriptor node(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!node.isOpen())
        return std::nullopt;
    struct stat info {};
    if (::fstat(node.get(), &info) != 0 || !S_ISCHR(info.st_mode))
        return std::nullopt;
    v4l2_capability answer {};
    int result = 0;
    do {
        result = ::ioctl(node.get(), VIDIOC_QUERYCAP, &answer);
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return std::nullopt;
    return Capability{fixedText(answer.card, sizeof answer.card), fixedText(answer.bus_info, sizeof answer.bus_info),
                      answer.capabilities, answer.device_caps};
}

bool capturesFrames(const Capability& capability)
{
    const quint32 caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.deviceCaps : capability.capabilities;
    return (caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
}

QList<CaptureDevice> list(const QString& folder, const Query& ask)
{
    QList<std::pair<int, QString>> nodes;
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (const std::optional<int> number = nodeNumber(name))
            nodes.append({*number, name});
    }
    std::sort(nodes.begin(), nodes.end());
    QList<CaptureDevice> cameras;
    for (const auto& [number, name] : nodes) {
        const QString path = folder + QLatin1Char('/') + name;
        const std::optional<Capability> capability = ask(path);
        if (!capability || !capturesFrames(*capability))
            continue;
        cameras.append({path, capability->card.isEmpty() ? name : capability->card});
    }
    return cameras;
}

bool present(const QString& folder, const Query& ask)
{
    return !list(folder, ask).isEmpty();
}

} // namespace pierlane::V4l2Cameras
