// The utility kit's clipboard tools: each reads the clipboard's plain text,
// applies one rule of utilityText and writes the result back as the
// clipboard's only content.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityCalculator.h"
#include "widgets/utility/UtilityText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pierlane {

namespace {

const QString kKitClipboardEmpty = QStringLiteral("Clipboard empty");
// KDE's marker for a password manager's secret; the kit marks what it makes
// secret itself (pass phrases) with it.
const QString kKitConcealedType = QStringLiteral("x-kde-passwordManagerHint");
const QByteArray kKitConcealedValue = QByteArrayLiteral("secret");
// Longest caption kept of a copied text, counted in the characters of firstCharacters.
constexpr int kKitClipCaptionLength = 80;

} // namespace

// --- Rules --------------------------------------------------------------------

int UtilityKit::characterCount(const QString& text) { return utilityText::characterCount(text); }
QString UtilityKit::firstCharacters(const QString& text, int count) { return utilityText::firstCharacters(text, count); }
QString UtilityKit::base64Encoded(const QString& text) { return utilityText::base64Encoded(text); }
QString UtilityKit::sha256(const QString& text) { return utilityText::sha256(text); }
// Text that can't be encoded comes back unchanged, so this form hides a failure.
// urlEncodeClipboard calls the utilityText rule itself because it has to report one.
QString UtilityKit::percentEncoded(const QString& text) { return utilityText::percentEncoded(text).value_or(text); }
// As with encoding, a failure returns the input; urlDecodeClipboard uses the optional result
// instead.
QString UtilityKit::percentDecoded(const QString& text) { return utilityText::percentDecoded(text).value_or(text); }
std::pair<QString, bool> UtilityKit::toggledCase(const QString& text) { return utilityText::toggledCase(text); }
QString UtilityKit::trimmed(const QString& text) { return utilityText::trimmed(text); }
QString UtilityKit::sortedLines(const QString& text) { return utilityText::sortedLines(text); }
QString UtilityKit::uniqueLines(const QString& text) { return utilityText::uniqueLines(text); }
QString UtilityKit::reversedLines(const QString& text) { return utilityText::reversedLines(text); }
QString UtilityKit::joinedLines(const QString& text) { return utilityText::joinedLines(text); }
QString UtilityKit::wrapped(const QString& text, int width) { return utilityText::wrapped(text, width); }
QString UtilityKit::markdownQuote(const QString& text) { return utilityText::markdownQuote(text); }
QString UtilityKit::titleCased(const QString& text) { return utilityText::titleCased(text); }
QString UtilityKit::sentenceCased(const QString& text) { return utilityText::sentenceCased(text); }
QString UtilityKit::inverted(const QString& text) { return utilityText::inverted(text); }
QString UtilityKit::slug(const QString& text) { return utilityText::slug(text); }
QStringList UtilityKit::urls(const QString& in) { return utilityText::urls(in); }
QString UtilityKit::wordSummary(const QString& text) { return utilityText::wordSummary(text); }
QString UtilityKit::lineCountText(const QString& text) { return utilityText::lineCountText(text); }
QString UtilityKit::prettifyJSON(const QString& text) { return utilityText::prettifyJSON(text); }
QString UtilityKit::cleaned(const QString& text) { return utilityText::cleaned(text); }
const QStringList& UtilityKit::passphraseWords() { return utilityText::passphraseWords(); }
QString UtilityKit::passphrase(const QStringList& words, int count) { return utilityText::passphrase(words, count); }

QString UtilityKit::calculator(const QString& input, const QString& key) { return utilityCalculator::calculator(input, key); }
QString UtilityKit::convert(const QString& input, const QString& mode) { return utilityCalculator::convert(input, mode); }
const QStringList& UtilityKit::unitModes() { return utilityCalculator::unitModes(); }
const QStringList& UtilityKit::worldCities() { return utilityCalculator::worldCities(); }
QString UtilityKit::worldTime(const QString& city, const QDateTime& at) { return utilityCalculator::worldTime(city, at); }
QString UtilityKit::countdownText(const QDateTime& target, const QDateTime& now) { return utilityCalculator::countdownText(target, now); }
QString UtilityKit::weekNumber(const QDate& date) { return utilityCalculator::weekNumber(date); }

// --- Clipboard ----------------------------------------------------------------

UtilityKit::ClipboardText UtilityKit::readClipboard() const
{
    ClipboardText clip;
    // This is the regular clipboard, not the mouse selection that X11 keeps beside it.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data)
        return clip;
    // An item without text, such as an image, leaves the text empty, but its markers are still
    // collected below.
    if (data->hasText())
        clip.text = data->text();
    // The privacy markers come first: what they mark is rewritten with them
    // and never shown.
    for (const QString& format : data->formats()) {
        // Format and bytes are kept together so that writeClipboard can put the marker back
        // exactly as it was found.
        if (utilityText::isPrivateClipboardType(format))
            clip.markers.append({ format, data->data(format) });
    }
    // A single marker is enough to make the item concealed, whatever bytes it carries.
    clip.concealed = !clip.markers.isEmpty();
    return clip;
}

// For text that has no clipboard item as its source. When concealed, it builds the one marker the
// kit uses itself and leaves the rest to the overload below, which writes the clipboard and
// updates the caption.
void UtilityKit::writeClipboard(const QString& text, bool concealed)
{
    ClipboardText marks;
    if (concealed)
        marks.markers.append({ kKitConcealedType, kKitConcealedValue });
    marks.concealed = concealed;
    writeClipboard(text, marks);
}

// Every write that puts new text on the clipboard ends here. Pass the ClipboardText the text was
// made from: without it a private item would lose its markers and its beginning would appear as
// the caption.
void UtilityKit::writeClipboard(const QString& text, const ClipboardText& source)
{
    // The new data replaces every type that was on the clipboard but the
    // privacy markers of the item it was made from.
    auto* data = new QMimeData;
    data->setText(text);
    for (const auto& [format, bytes] : source.markers)
        data->setData(format, bytes);
    // The clipboard takes ownership of `data`, so it must be neither deleted nor used after this
    // call.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);

    // A concealed item has an empty caption, which also clears the caption of the item before it.
    const QString caption = source.concealed ? QString() : firstCharacters(text, kKitClipCaptionLength);
    // Copying a text with the same first 80 characters leaves the caption as it is and emits no
    // signal.
    if (caption != m_latestClip) {
        m_latestClip = caption;
        emit latestClipChanged();
    }
}

// The common path of the one-step clipboard tools: read, apply the rule, write back, report.
// `status` refers to the kit member that shows the outcome. The rule gets the text and whether it
// is concealed, so it can keep a private text out of its status. It is never called with empty
// text.
template <typename Rule>
void UtilityKit::transform(QString& status, Rule rule)
{
    const ClipboardText clip = readClipboard();
    if (clip.text.isEmpty()) {
        setText(status, kKitClipboardEmpty);
        return;
    }
    const TransformResult result = rule(clip.text, clip.concealed);
    // A result without text means the rule failed: the clipboard keeps its content and only the
    // status changes. A result that holds an empty string is still written. Passing `clip` carries
    // the privacy markers over.
    if (result.text)
        writeClipboard(*result.text, clip);
    setText(status, result.status);
}

void UtilityKit::encodeClipboard()
{
    transform(m_base64Status, [](const QString& text, bool) {
        const QString result = base64Encoded(text);
        // The count is that of the encoded text, not of the input: a result of "YWJj" reports
        // "Encoded 4 chars".
        return TransformResult { result, QStringLiteral("Encoded %1 chars").arg(characterCount(result)) };
    });
}

void UtilityKit::hashClipboard()
{
    transform(m_hashStatus, [](const QString& text, bool concealed) {
        // The whole digest goes to the clipboard; the status shows only its first 12 characters
        // and an ellipsis.
        const QString result = sha256(text);
        // Even part of a secret's digest is not put on show.
        return TransformResult { result, concealed ? QStringLiteral("Hashed") : result.left(12) + QChar(0x2026) };
    });
}

void UtilityKit::urlEncodeClipboard()
{
    transform(m_encodeStatus, [](const QString& text, bool) {
        const std::optional<QString> result = utilityText::percentEncoded(text);
        // On failure the missing text keeps transform from writing, so the original stays on the
        // clipboard beside the failure status.
        return result ? TransformResult { result, QStringLiteral("Encoded") } : TransformResult { std::nullopt, encodeFailedText };
    });
}

void UtilityKit::urlDecodeClipboard()
{
    transform(m_decodeStatus, [](const QString& text, bool) {
        const std::optional<QString> result = utilityText::percentDecoded(text);
        return result ? TransformResult { result, QStringLiteral("Decoded") } : TransformResult { std::nullopt, decodeFailedText };
    });
}

void UtilityKit::toggleClipboardCase()
{
    transform(m_caseStatus, [](const QString& text, bool) {
        // The second value tells which way the rule went, so the status names the change just made
        // and not the next one.
        const auto [result, lowered] = toggledCase(text);
        return TransformResult { result, lowered ? QStringLiteral("Lowercased") : QStringLiteral("Uppercased") };
    });
}

void UtilityKit::trimClipboard()
{
    transform(m_trimStatus, [](const QString& text, bool) {
        const QString result = trimmed(text);
        // Comparing lengths is enough as long as the rule only removes characters. If it ever
        // replaced any, a changed text of equal length would be reported as tidy.
        const bool tidy = characterCount(result) == characterCount(text);
        return TransformResult { result, tidy ? QStringLiteral("Already tidy") : QStringLiteral("Trimmed") };
    });
}

void UtilityKit::sortClipboardLines()
{
    // The status is the same whether or not the order changed; the same holds for the other line
    // tools with a fixed status.
    transform(m_sortStatus, [](const QString& text, bool) { return TransformResult { sortedLines(text), QStringLiteral("Sorted") }; });
}

void UtilityKit::uniqueClipboardLines()
{
    transform(m_uniqueStatus, [](const QString& text, bool) { return TransformResult { uniqueLines(text), QStringLiteral("Deduped") }; });
}

void UtilityKit::reverseClipboardLines()
{
    transform(m_reverseStatus, [](const QString& text, bool) { return TransformResult { reversedLines(text), QStringLiteral("Reversed") }; });
}

void UtilityKit::slugClipboard()
{
    transform(m_slugStatus, [](const QString& text, bool concealed) {
        // The slug reaches the clipboard in either case; concealment changes only what the status
        // shows.
        const QString result = slug(text);
        // The slug is its own status; a private one is not put on show.
        return TransformResult { result, concealed ? QStringLiteral("Slugged") : result };
    });
}

void UtilityKit::joinClipboardLines()
{
    transform(m_joinStatus, [](const QString& text, bool) { return TransformResult { joinedLines(text), QStringLiteral("Joined") }; });
}

void UtilityKit::wrapClipboard()
{
    // The width is fixed at 72 here; wrapped itself accepts any width from its caller.
    transform(m_wrapStatus, [](const QString& text, bool) { return TransformResult { wrapped(text, 72), QStringLiteral("Wrapped") }; });
}

void UtilityKit::markdownWrapClipboard()
{
    transform(m_markdownStatus, [](const QString& text, bool) { return TransformResult { markdownQuote(text), QStringLiteral("Quoted") }; });
}

void UtilityKit::titleCaseClipboard()
{
    transform(m_titleStatus, [](const QString& text, bool) { return TransformResult { titleCased(text), QStringLiteral("Titled") }; });
}

void UtilityKit::sentenceCaseClipboard()
{
    transform(m_sentenceStatus, [](const QString& text, bool) { return TransformResult { sentenceCased(text), QStringLiteral("Sentenced") }; });
}

void UtilityKit::invertClipboard()
{
    transform(m_invertStatus, [](const QString& text, bool) { return TransformResult { inverted(text), QStringLiteral("Inverted") }; });
}

// Works without transform because its outcome depends on the number of links found. An empty
// clipboard is therefore not reported as such; with no links the status is "No URLs" and the
// clipboard is left alone.
void UtilityKit::extractClipboardURLs()
{
    const ClipboardText clip = readClipboard();
    const QStringList found = urls(clip.text);
    if (found.isEmpty()) {
        setText(m_extractStatus, QStringLiteral("No URLs"));
        return;
    }
    // One link per line replaces the text. The markers go along, since links taken from a private
    // item are as private as the item.
    writeClipboard(found.join(QLatin1Char('\n')), clip);
    const int count = int(found.size());
    setText(m_extractStatus, QString::number(count) + (count == 1 ? QStringLiteral(" link") : QStringLiteral(" links")));
}

void UtilityKit::countClipboardWords()
{
    // Only reads: the clipboard and its caption stay as they are. There is no check for empty
    // text, so wordSummary also words the status for that case.
    setText(m_wordStatus, wordSummary(readClipboard().text));
}

void UtilityKit::countClipboardLines()
{
    setText(m_lineStatus, lineCountText(readClipboard().text));
}

void UtilityKit::prettyJSON()
{
    const ClipboardText clip = readClipboard();
    const QString pretty = prettifyJSON(clip.text);
    // prettifyJSON returns one string whether it succeeded or not, so the first character decides.
    // Only objects and arrays count as JSON; a bare value such as 42 is shown in the status but
    // not written back. Any message that prettifyJSON returns must not begin with a brace or
    // bracket, or it would replace the clipboard's text.
    const bool json = pretty.startsWith(QLatin1Char('{')) || pretty.startsWith(QLatin1Char('['));
    if (json)
        writeClipboard(pretty, clip);
    // The status shows the whole text, which a private item must not do.
    setText(m_jsonStatus, json && clip.concealed ? QStringLiteral("Formatted") : pretty);
}

void UtilityKit::cleanCurrentLink()
{
    // Counts every call, including those that find nothing to clean.
    ++m_cleanLinkCount;
    ClipboardText clip;
    // A typed link takes precedence, and the clipboard is read only when the field is empty. Typed
    // text brings no markers, so its result is shown and copied as ordinary text.
    if (m_linkInput.isEmpty())
        clip = readClipboard();
    else
        clip.text = m_linkInput;
    const QString result = cleaned(clip.text);
    // The shown link is left blank for a private item, though the cleaned link is still written
    // below with its markers.
    setText(m_cleanedLink, clip.concealed ? QString() : result);
    // An empty result must not wipe what is on the clipboard.
    if (!result.isEmpty())
        writeClipboard(result, clip);
}

void UtilityKit::pressCalculatorKey(const QString& key)
{
    // The input text is all the state this passes on: each key turns the current text into the
    // next one.
    setText(m_calculatorInput, calculator(m_calculatorInput, key));
}

QString UtilityKit::unitResult() const
{
    // Converted afresh on each call, so the result can't fall behind the input or the mode.
    return convert(m_unitInput, m_unitMode);
}

void UtilityKit::shareClipboard(QWidget* view)
{
    Q_UNUSED(view);
    const ClipboardText clip = readClipboard();
    // Without text there is nothing to offer again, and returning here keeps an image or other
    // content on the clipboard.
    if (clip.text.isEmpty()) {
        setText(m_shareStatus, kKitClipboardEmpty);
        return;
    }
    // The same text again, as the only content; the caption stays as it
    // was, since nothing new was copied.
    auto* data = new QMimeData;
    data->setText(clip.text);
    // A private item has to stay marked when it is offered again; setText alone would drop its
    // markers.
    for (const auto& [format, bytes] : clip.markers)
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    setText(m_shareStatus, QStringLiteral("Copied again"));
}

void UtilityKit::makePassphrase()
{
    const QString phrase = passphrase(passphraseWords(), 3);
    setText(m_lastPass, phrase);
    // Concealed, so the phrase carries the secret marker and the caption stays empty.
    // copyToClipboard would put the phrase into m_latestClip.
    writeClipboard(phrase, true);
}

} // namespace pierlane
