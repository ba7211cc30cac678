/*
 * Keeps the last source and folder as two text entries in the user defaults and checks them anew
 * at each read. remember() writes both; source() has to decode its entry and folder() has to find
 * a writable directory on disk. Nothing is cached, so canQuickStart() can change its answer
 * between calls, for instance when the folder is deleted.
 */
#include "recorder/capture/RecordingLastUsed.h"

#include "platform/UserDefaults.h"

#include <QFileInfo>

#include <unistd.h>

namespace pierlane {

RecordingLastUsed::RecordingLastUsed(UserDefaults& defaults)
    : m_defaults(defaults)
{
}

void RecordingLastUsed::remember(const RecordingSource::Kind& source, const QUrl& destination)
{
    m_defaults.setValue(lastSourceKey, encode(source));
    // The file name is cut off as text: /home/u/Videos/a.mp4 is stored as /home/u/Videos.
    m_defaults.setValue(lastFolderKey, QFileInfo(destination.toLocalFile()).path());
}

std::optional<QUrl> RecordingLastUsed::folder() const
{
    const std::optional<QString> path = m_defaults.stringValue(lastFolderKey);
    if (!path || path->isEmpty())
        return std::nullopt;
    const QFileInfo info(*path);
    // access() answers for the real user, root and read-only mounts
    // included, where the mode bits alone would not.
    if (!info.isDir() || ::access(QFile::encodeName(*path).constData(), W_OK) != 0)
        return std::nullopt;
    QUrl url = QUrl::fromLocalFile(*path);
    // With the slash the URL names a directory: "a.mp4" resolved against /home/u/Videos/ lands
    // inside it, whereas without the slash it would replace "Videos".
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    return url;
}

std::optional<RecordingSource::Kind> RecordingLastUsed::source() const
{
    const std::optional<QString> stored = m_defaults.stringValue(lastSourceKey);
    return stored ? decode(*stored) : std::nullopt;
}

bool RecordingLastUsed::canQuickStart() const
{
    // Tests whether values are present, not what they are, so a source with id 0 counts. The disk
    // is looked at only when the source decodes.
    return source() && folder();
}

QString RecordingLastUsed::encode(const RecordingSource::Kind& kind)
{
    const QString name = kind.type == RecordingSource::Kind::Type::display ? QStringLiteral("display")
                                                                            : QStringLiteral("window");
    return name + QLatin1Char(':') + QString::number(kind.id);
}

std::optional<RecordingSource::Kind> RecordingLastUsed::decode(const QString& text)
{
    // Splits at the first colon: "window:4711" gives "window" and "4711". A second colon stays in
    // the number and fails the digit check.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? text : text.left(colon);
    const QString number = colon < 0 ? QString() : text.mid(colon + 1);
    if (name.isEmpty() || number.isEmpty())
        return std::nullopt;
    // Digits after an optional "+", within 32 bits.
    const QStringView digits = number.startsWith(QLatin1Char('+')) ? QStringView(number).mid(1) : QStringView(number);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toULongLong() is more lenient and would accept surrounding spaces,
    // for example. "++5" fails here too, since only one plus was removed.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    // `ok` is false beyond 64 bits, and the comparison covers the rest: 4294967295 passes, while
    // 4294967296 is refused, as the cast to quint32 would turn it into 0.
    if (!ok || value > 0xFFFFFFFFull)
        return std::nullopt;
    if (name == QLatin1String("display"))
        return RecordingSource::Kind::display(quint32(value));
    if (name == QLatin1String("window"))
        return RecordingSource::Kind::window(quint32(value));
    return std::nullopt;
}

} // namespace pierlane
