// The readers of the system programs' output, kept apart from the code that
// runs the programs so that they can be checked on their own.

#include "platform/linux/LinuxSystemControls.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pierlane {

// Anything but the two exact words, empty output included, gives no answer, so a failed read is
// not mistaken for a radio that is off.
std::optional<bool> LinuxSystemControls::nmcliRadioEnabled(const QString& output)
{
    const QString word = output.trimmed();
    if (word == QLatin1String("enabled"))
        return true;
    if (word == QLatin1String("disabled"))
        return false;
    return std::nullopt;
}

std::optional<QString> LinuxSystemControls::nmcliActiveNetwork(const QString& output)
{
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("yes:")))
            continue;
        QString name;
        const QString field = line.mid(4);
        for (qsizetype i = 0; i < field.size(); ++i) {
            // A backslash is dropped and the character after it is taken literally, so
            // "yes:Home\:5G" gives "Home:5G". A lone backslash at the end has nothing to escape
            // and stays.
            if (field[i] == QLatin1Char('\\') && i + 1 < field.size())
                ++i;
            name.append(field[i]);
        }
        // The first active line wins. An empty SSID comes back as an empty string, distinct from
        // no active line.
        return name;
    }
    return std::nullopt;
}

std::optional<bool> LinuxSystemControls::rfkillPower(const QString& output, const QString& type)
{
    // Stays empty until a line matches, which keeps "no such device" apart from "blocked".
    std::optional<bool> on;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 3 || fields[0] != type)
            continue;
        const bool unblocked = fields[1] == QLatin1String("unblocked") && fields[2] == QLatin1String("unblocked");
        // One usable device is enough: a blocked and an unblocked "wlan" together give true.
        on = on.value_or(false) || unblocked;
    }
    return on;
}

std::optional<bool> LinuxSystemControls::gsettingsBool(const QString& output)
{
    const QString word = output.trimmed();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<int> LinuxSystemControls::pactlVolumePercent(const QString& output)
{
    // "Volume: front-left: 27525 /  42% / -22.62 dB,   front-right: ..."
    const QString first = output.section(QLatin1Char('\n'), 0, 0);
    if (!first.trimmed().startsWith(QLatin1String("Volume:")))
        return std::nullopt;
    // The slashes on both sides tie the match to the percentage column. Four digits at most keep
    // toInt() in range, and values above 100 pass unclamped.
    static const QRegularExpression percent(QStringLiteral("/\\s*(\\d{1,4})%\\s*/"));
    qint64 sum = 0;
    int channels = 0;
    for (QRegularExpressionMatchIterator it = percent.globalMatch(first); it.hasNext();) {
        sum += it.next().captured(1).toInt();
        ++channels;
    }
    if (channels == 0)
        return std::nullopt;
    // Channels at 42% and 45% give 43.5, rounded to 44.
    return int(std::lround(double(sum) / channels));
}

std::optional<bool> LinuxSystemControls::pactlMute(const QString& output)
{
    // The anchors span the whole output, so extra text around the answer gives none.
    static const QRegularExpression answer(QStringLiteral("^\\s*Mute:\\s*(yes|no)\\s*$"));
    const QRegularExpressionMatch match = answer.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) == QLatin1String("yes");
}

} // namespace pierlane
