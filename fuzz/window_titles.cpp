// Window names as any X client may publish them: compound text decodes to
// text without escape or control characters (tab and line feed aside), plain
// printable ASCII stays as it is, and the browser check's title rules answer
// on any text within their promises. The input's lines are the title, the
// track and, when there is a third, the artist.

#include "FuzzSupport.h"

#include "music/BrowserMusicVerifier.h"
#include "platform/linux/X11CompoundText.h"

#include <QStringList>

#include <algorithm>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const QString decoded = decodeCompoundText(bytes);
    for (const QChar character : decoded) {
        const char16_t unit = character.unicode();
        PIERLANE_FUZZ_CHECK(unit == u'\t' || unit == u'\n' || (unit >= 0x20 && !(unit >= 0x7F && unit < 0xA0)));
    }
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; }))
        PIERLANE_FUZZ_CHECK(decoded == QString::fromLatin1(bytes));

    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    const QString window = lines.value(0);
    const QString track = lines.value(1);
    const std::optional<QString> artist = lines.size() > 2 ? std::optional<QString>(lines.at(2)) : std::nullopt;
    const QString tab = BrowserMusicVerifier::tabTitle(window);
    PIERLANE_FUZZ_CHECK(tab.size() <= window.size());
    const bool matches = BrowserMusicVerifier::titleMatches(tab, track, artist);
    const bool music = BrowserMusicVerifier::isMusicTabTitle(tab);
    const BrowserMusicCheck expected =
        !music ? BrowserMusicCheck::rejected : (matches ? BrowserMusicCheck::accepted : BrowserMusicCheck::pending);
    PIERLANE_FUZZ_CHECK(BrowserMusicVerifier::evaluate({tab}, track, artist, true) == expected);
    PIERLANE_FUZZ_CHECK(BrowserMusicVerifier::evaluate({}, track, artist, true) == BrowserMusicCheck::rejected);
    PIERLANE_FUZZ_CHECK(BrowserMusicVerifier::evaluate({}, track, artist, false) == BrowserMusicCheck::pending);
    // A track without a single letter or digit matches nothing.
    const QList<uint> points = track.toUcs4();
    if (std::none_of(points.begin(), points.end(),
                     [](uint point) { return QChar::isLetterOrNumber(char32_t(point)) || QChar::isMark(char32_t(point)); }))
        PIERLANE_FUZZ_CHECK(!matches);
    return 0;
}
