#include "music/BrowserMusicVerifier.h"

#include "music/BrowserMusicRetry.h"
#include "music/MusicSourcePolicy.h"
#include "music/PlayingItem.h"
#include "platform/ClientWindowTitles.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

namespace pierlane {

namespace {

// The separators between a track and its service's name: a dash, bar, em
// dash, en dash, middle dot or bullet.
const QString browserTitleSeparators = QStringLiteral(u"[-|\u2014\u2013\u00B7\u2022]");

QRegularExpression browserTitlePattern(const QString& pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::UseUnicodePropertiesOption);
}

// A service's name at the end of a title, after a separator or " on ".
const QRegularExpression& browserSuffixPattern()
{
    static const QRegularExpression pattern =
        browserTitlePattern(QStringLiteral("(?:\\s*%1\\s*|\\s+on\\s+)(?:%2)\\s*$")
                                .arg(browserTitleSeparators, BrowserMusicVerifier::titleSuffixes().join(u'|')));
    return pattern;
}

// An unread-count such as "(3) " before the title.
const QRegularExpression& browserCounterPattern()
{
    static const QRegularExpression pattern = browserTitlePattern(QStringLiteral("^\\(\\d+\\)\\s*"));
    return pattern;
}

const QRegularExpression& browserSegmentPattern()
{
    static const QRegularExpression pattern =
        browserTitlePattern(QStringLiteral("\\s+%1\\s+").arg(browserTitleSeparators));
    return pattern;
}

// The browser's own name that it adds to its window titles, with the
// bracketed mode some add after it ("(Incognito)"). Edge puts a zero-width
// space into its name.
const QRegularExpression& browserNamePattern()
{
    static const QRegularExpression pattern = browserTitlePattern(QStringLiteral(
        u"\\s+[-\u2013\u2014]\\s+(?:Google Chrome|Chromium|Brave|Microsoft[\\s\u200B]*Edge|Vivaldi)"
        u"(?:\\s*\\([^()]*\\))?\\s*$"));
    return pattern;
}

bool browserKeepsCharacter(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The form two titles are compared in: composed, without case and width
// differences (accents stay), its words of letters, digits and marks joined
// by single spaces.
QString browserNormalized(const QString& text)
{
    QString widthFolded;
    widthFolded.reserve(text.size());
    for (const uint point : text.normalized(QString::NormalizationForm_C).toUcs4()) {
        const char32_t character = char32_t(point);
        const QChar::Decomposition tag = QChar::decompositionTag(character);
        if (tag == QChar::Wide || tag == QChar::Narrow)
            widthFolded += QChar::decomposition(character);
        else
            widthFolded += QString::fromUcs4(&character, 1);
    }
    // A narrow voiced mark joins its letter again once composed.
    const QString folded = widthFolded.normalized(QString::NormalizationForm_C).toCaseFolded();

    QStringList words;
    QString word;
    for (const uint point : folded.toUcs4()) {
        const char32_t character = char32_t(point);
        if (browserKeepsCharacter(character)) {
            word += QString::fromUcs4(&character, 1);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words.join(u' ');
}

bool browserIsOnlyServiceName(const QString& title)
{
    const QString normalized = browserNormalized(title);
    for (const QString& suffix : BrowserMusicVerifier::titleSuffixes()) {
        if (normalized == browserNormalized(suffix))
            return true;
    }
    return false;
}

QString browserWithoutCounter(const QString& title)
{
    QString stripped = title;
    return stripped.remove(browserCounterPattern());
}

bool browserWindowHasClass(const ClientWindowTitle& window, const QStringList& classes)
{
    return classes.contains(window.wmClassInstance.toLower()) || classes.contains(window.wmClass.toLower());
}

// The browser's windows: those of the item's process; when the item names no
// process or no window names it (a sandboxed browser sees other process
// numbers), those of the browser's window class.
QList<ClientWindowTitle> browserWindowsOf(const QList<ClientWindowTitle>& windows, const QString& browser,
                                          const std::optional<qint64>& pid)
{
    QList<ClientWindowTitle> owned;
    if (pid) {
        for (const ClientWindowTitle& window : windows) {
            if (window.pid == pid)
                owned.append(window);
        }
    }
    if (!owned.isEmpty())
        return owned;
    const QStringList classes = BrowserMusicVerifier::windowClasses(browser);
    for (const ClientWindowTitle& window : windows) {
        if (browserWindowHasClass(window, classes))
            owned.append(window);
    }
    return owned;
}

} // namespace

const QStringList& BrowserMusicVerifier::titleSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral("YouTube Music"), QStringLiteral("Apple Music"), QStringLiteral("Spotify"),
        QStringLiteral("TIDAL"),         QStringLiteral("Qobuz"),       QStringLiteral("Amazon Music"),
        QStringLiteral("Deezer"),        QStringLiteral("JioSaavn"),    QStringLiteral("Gaana"),
    };
    return suffixes;
}

QStringList BrowserMusicVerifier::windowClasses(const QString& browser)
{
    // Chromium-based browsers all publish their players under the "chromium"
    // bus name, so that name may be any of them.
    static const QStringList chromium{QStringLiteral("chromium"), QStringLiteral("chromium-browser")};
    static const QStringList chrome{QStringLiteral("google-chrome")};
    static const QStringList brave{QStringLiteral("brave-browser")};
    static const QStringList edge{QStringLiteral("microsoft-edge")};
    static const QStringList vivaldi{QStringLiteral("vivaldi-stable"), QStringLiteral("vivaldi")};
    static const QHash<QString, QStringList> classes{
        {QStringLiteral("google-chrome.desktop"), chrome},
        {QStringLiteral("com.google.Chrome.desktop"), chrome},
        {QStringLiteral("chromium.desktop"), chromium},
        {QStringLiteral("org.chromium.Chromium.desktop"), chromium},
        {QStringLiteral("org.mpris.MediaPlayer2.chromium"), chromium + chrome + brave + edge + vivaldi},
        {QStringLiteral("brave-browser.desktop"), brave},
        {QStringLiteral("com.brave.Browser.desktop"), brave},
        {QStringLiteral("microsoft-edge.desktop"), edge},
        {QStringLiteral("com.microsoft.Edge.desktop"), edge},
        {QStringLiteral("vivaldi-stable.desktop"), vivaldi},
        {QStringLiteral("com.vivaldi.Vivaldi.desktop"), vivaldi},
    };
    return classes.value(browser);
}

QString BrowserMusicVerifier::tabTitle(const QString& windowTitle)
{
    QString title = windowTitle;
    return title.remove(browserNamePattern());
}

bool BrowserMusicVerifier::isMusicTabTitle(const QString& title)
{
    const QString withoutCounter = browserWithoutCounter(title);
    return browserIsOnlyServiceName(withoutCounter) || browserSuffixPattern().match(withoutCounter).hasMatch();
}

bool BrowserMusicVerifier::titleMatches(const QString& title, const QString& track,
                                        const std::optional<QString>& artist)
{
    // A tab that shows only the service's own page shows no track.
    if (browserIsOnlyServiceName(title))
        return false;
    QString remaining = title;
    remaining.remove(browserSuffixPattern());
    remaining.remove(browserCounterPattern());

    const QString normalizedTrack = browserNormalized(track);
    if (normalizedTrack.isEmpty())
        return false;
    const QString normalizedTitle = browserNormalized(remaining);
    if (normalizedTitle == normalizedTrack)
        return true;
    if (artist) {
        const QString normalizedArtist = browserNormalized(*artist);
        if (!normalizedArtist.isEmpty()) {
            const QStringList forms{
                browserNormalized(track + u' ' + *artist),
                browserNormalized(*artist + u' ' + track),
                browserNormalized(track + QStringLiteral(" by ") + *artist),
            };
            if (forms.contains(normalizedTitle))
                return true;
        }
    }
    const QStringList segments = remaining.split(browserSegmentPattern());
    for (const QString& segment : segments) {
        if (browserNormalized(segment) == normalizedTrack)
            return true;
    }
    return false;
}

BrowserMusicCheck BrowserMusicVerifier::evaluate(const QStringList& tabs, const QString& track,
                                                 const std::optional<QString>& artist, bool scanComplete)
{
    bool anyMusicTab = false;
    for (const QString& tab : tabs) {
        if (!isMusicTabTitle(tab))
            continue;
        anyMusicTab = true;
        if (titleMatches(tab, track, artist))
            return BrowserMusicCheck::accepted;
    }
    if (anyMusicTab)
        return BrowserMusicCheck::pending;
    return scanComplete ? BrowserMusicCheck::rejected : BrowserMusicCheck::pending;
}

BrowserMusicCheck BrowserMusicVerifier::check(const PlayingItem& item, ClientWindowTitles* titles)
{
    const std::optional<QString> browser = MusicSourcePolicy::browser(item);
    if (!browser)
        return BrowserMusicCheck::rejected;
    // Firefox is a browser whose windows are never looked at: its sources
    // count only by their music web-player address.
    if (!MusicSourcePolicy::browserNames().contains(*browser) || item.isAdvertisement.value_or(false)
        || MusicSourcePolicy::hasNonMusicURL(item))
        return BrowserMusicCheck::rejected;
    // Any X client may read every window's name: there is no permission to
    // ask for first.
    const std::optional<QList<ClientWindowTitle>> windows =
        titles ? titles->read(readTimeout) : std::optional<QList<ClientWindowTitle>>();
    bool complete = windows.has_value();
    const QList<ClientWindowTitle> owned =
        browserWindowsOf(windows.value_or(QList<ClientWindowTitle>()), *browser, item.processIdentifier);
    QStringList tabs;
    for (const ClientWindowTitle& window : owned) {
        if (tabs.size() == windowLimit) {
            complete = false;
            break;
        }
        tabs.append(tabTitle(window.title));
    }
    return evaluate(tabs, item.title.value_or(QString()), item.artist, complete);
}

BrowserMusicVerify BrowserMusicVerifier::verifyThrough(std::shared_ptr<ClientWindowTitles> titles)
{
    return [titles = std::move(titles)](const PlayingItem& item) {
        return BrowserMusicRetry::verify([&item, &titles] { return check(item, titles.get()); }, &BrowserMusicRetry::threadWait,
                                         &BrowserMusicRetry::monotonicNow, verifyTimeout,
                                         &BrowserMusicRetry::threadCancelled);
    };
}

} // namespace pierlane
