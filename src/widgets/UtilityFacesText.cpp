// The faces that work on the clipboard text: a click transforms, counts or
// cleans it, and the second line shows the status the kit publishes.

#include "widgets/UtilityFaces.h"
#include "widgets/utility/UtilityKit.h"

namespace pierlane::UtilityFaces {

namespace {

using Read = QString (UtilityKit::*)() const;
using Run = void (UtilityKit::*)();

// A fixed title over one status of the kit.
Spec titledStatus(WidgetKind kind, const char* view, const char* glyph, Accent accent, const char* title, Read status,
                  Run tap, Layout layout = Layout::standard)
{
    // Members not set here keep what Spec gives them. UtilityWidgetFace tests the optional ones,
    // such as menu, appear, glowing and storeTap, before it uses them, so a row needs to fill in
    // only what it has.
    Spec row;
    row.kind = kind;
    row.view = QString::fromLatin1(view);
    row.glyph = QString::fromLatin1(glyph);
    row.accent = accent;
    row.layout = layout;
    // The title is converted once and the lambda keeps its own copy, so later calls convert
    // nothing. It is read as UTF-8 and may hold characters beyond Latin-1, while view and glyph
    // may not.
    const QString fixed = QString::fromUtf8(title);
    row.firstLine = [fixed](const UtilityKit&) { return fixed; };
    // The row stores the member pointer, not a text. The status is read from the kit passed in at
    // each call, so the row can be built before a kit exists and follows whatever the kit holds
    // later.
    row.secondLine = [status](const UtilityKit& kit) { return (kit.*status)(); };
    // The action returns nothing: its outcome reaches the face through the status getter, once the
    // kit signals a change and the face reads its lines again.
    row.tap = [tap](UtilityKit& kit) { (kit.*tap)(); };
    return row;
}

} // namespace

// Builds the rows in the order they are pushed. A fixed title over a status goes through
// titledStatus; the link, JSON and line count rows need a line of their own, so they are filled in
// or adjusted by hand. No row holds a kit, as the lambdas get it as an argument.
std::vector<Spec> textRows()
{
    std::vector<Spec> rows;

    // The cleaned link is the live value, over a fixed caption.
    Spec clean;
    clean.kind = WidgetKind::cleanLink;
    clean.view = QStringLiteral("CleanLinkWidget");
    clean.glyph = QStringLiteral("link.badge.plus");
    clean.accent = Accent::cyan;
    // The link stands in the first line, which valueClipped holds to a single line: a long link
    // ends in an ellipsis instead of wrapping.
    clean.layout = Layout::valueClipped;
    clean.firstLine = [](const UtilityKit& kit) {
        // An empty link would leave the title blank, and with it the accessible name the face
        // takes from it, so a prompt stands in.
        return kit.cleanedLink().isEmpty() ? QStringLiteral("Clean copied link") : kit.cleanedLink();
    };
    clean.secondLine = [](const UtilityKit&) { return QStringLiteral("Strips tracking query items"); };
    clean.tap = [](UtilityKit& kit) { kit.cleanCurrentLink(); };
    // Moving hands over the strings and functions without copying them; clean is not to be read
    // after this.
    rows.push_back(std::move(clean));

    // The status getter and the action of a row must belong together. With a getter of another row
    // the click would still run, but the second line would not tell its outcome.
    rows.push_back(titledStatus(WidgetKind::wordCount, "WordCountWidget", "text.word.spacing", Accent::purple,
                                "Word count", &UtilityKit::wordStatus, &UtilityKit::countClipboardWords));
    rows.push_back(titledStatus(WidgetKind::base64, "Base64Widget", "lock.doc", Accent::orange, "Base64",
                                &UtilityKit::base64Status, &UtilityKit::encodeClipboard));
    // The second line is held to one line here, so a long status is elided rather than wrapped
    // over as many lines as the face has room for.
    rows.push_back(titledStatus(WidgetKind::hashClip, "HashClipWidget", "number", Accent::green, "SHA-256",
                                &UtilityKit::hashStatus, &UtilityKit::hashClipboard, Layout::statusClipped));

    // The pretty-printed JSON itself is never shown, only that it was copied.
    Spec json = titledStatus(WidgetKind::jsonPretty, "JSONPrettyWidget", "curlybraces", Accent::purple, "Pretty JSON",
                             &UtilityKit::jsonStatus, &UtilityKit::prettyJSON, Layout::statusClipped);
    // This replaces the reader titledStatus has just set, so it must come after that call; title
    // and tap stay. A status starting with "{" or "[" is taken for the JSON and gives way to the
    // short notice, while one that starts otherwise, such as an error message, is shown unchanged.
    json.secondLine = [](const UtilityKit& kit) {
        const QString status = kit.jsonStatus();
        if (status.startsWith(QLatin1Char('{')) || status.startsWith(QLatin1Char('[')))
            return QStringLiteral("Copied pretty JSON");
        return status;
    };
    rows.push_back(std::move(json));

    rows.push_back(titledStatus(WidgetKind::urlEncode, "URLEncodeWidget", "percent", Accent::cyan, "URL encode",
                                &UtilityKit::encodeStatus, &UtilityKit::urlEncodeClipboard));
    rows.push_back(titledStatus(WidgetKind::urlDecode, "URLDecodeWidget", "textformat.abc", Accent::purple,
                                "URL decode", &UtilityKit::decodeStatus, &UtilityKit::urlDecodeClipboard));
    rows.push_back(titledStatus(WidgetKind::caseFold, "CaseFoldWidget", "textformat.size", Accent::orange, "Case fold",
                                &UtilityKit::caseStatus, &UtilityKit::toggleClipboardCase));
    rows.push_back(titledStatus(WidgetKind::trimClip, "TrimClipWidget", "eraser", Accent::secondary, "Trim clip",
                                &UtilityKit::trimStatus, &UtilityKit::trimClipboard));
    rows.push_back(titledStatus(WidgetKind::sortLines, "SortLinesWidget", "arrow.up.arrow.down", Accent::blue,
                                "Sort lines", &UtilityKit::sortStatus, &UtilityKit::sortClipboardLines));
    rows.push_back(titledStatus(WidgetKind::uniqueLines, "UniqueLinesWidget", "list.bullet", Accent::green,
                                "Unique lines", &UtilityKit::uniqueStatus, &UtilityKit::uniqueClipboardLines));
    rows.push_back(titledStatus(WidgetKind::reverseLines, "ReverseLinesWidget", "arrow.uturn.down", Accent::purple,
                                "Reverse lines", &UtilityKit::reverseStatus, &UtilityKit::reverseClipboardLines));
    rows.push_back(titledStatus(WidgetKind::slugClip, "SlugClipWidget", "textformat.abc.dottedunderline", Accent::cyan,
                                "Slug clip", &UtilityKit::slugStatus, &UtilityKit::slugClipboard,
                                Layout::statusClipped));
    rows.push_back(titledStatus(WidgetKind::joinLines, "JoinLinesWidget", "text.append", Accent::blue, "Join lines",
                                &UtilityKit::joinStatus, &UtilityKit::joinClipboardLines));
    rows.push_back(titledStatus(WidgetKind::wrapClip, "WrapClipWidget", "text.alignleft", Accent::blue, "Wrap clip",
                                &UtilityKit::wrapStatus, &UtilityKit::wrapClipboard));
    rows.push_back(titledStatus(WidgetKind::extractURLs, "ExtractURLsWidget", "link.circle", Accent::blue,
                                "Extract URLs", &UtilityKit::extractStatus, &UtilityKit::extractClipboardURLs));
    rows.push_back(titledStatus(WidgetKind::markdownWrap, "MarkdownWrapWidget", "text.quote", Accent::purple,
                                "Markdown wrap", &UtilityKit::markdownStatus, &UtilityKit::markdownWrapClipboard));

    // The line count is the live value, over a fixed caption.
    Spec count;
    // No layout is set for this row, so it keeps the one Spec starts with.
    count.kind = WidgetKind::lineCount;
    count.view = QStringLiteral("LineCountWidget");
    count.glyph = QStringLiteral("list.number");
    count.accent = Accent::blue;
    // The face uses its first line as accessible name and its second as description, so this row
    // is announced by its live status, where a titledStatus row keeps a fixed name.
    count.firstLine = [](const UtilityKit& kit) { return kit.lineStatus(); };
    count.secondLine = [](const UtilityKit&) { return QStringLiteral("Clipboard lines"); };
    count.tap = [](UtilityKit& kit) { kit.countClipboardLines(); };
    rows.push_back(std::move(count));

    rows.push_back(titledStatus(WidgetKind::titleCase, "TitleCaseWidget", "textformat", Accent::purple, "Title case",
                                &UtilityKit::titleStatus, &UtilityKit::titleCaseClipboard));
    rows.push_back(titledStatus(WidgetKind::sentenceCase, "SentenceCaseWidget", "textformat.abc", Accent::purple,
                                "Sentence case", &UtilityKit::sentenceStatus, &UtilityKit::sentenceCaseClipboard));
    rows.push_back(titledStatus(WidgetKind::invertClip, "InvertClipWidget", "arrow.up.arrow.down.circle",
                                Accent::purple, "Invert clip", &UtilityKit::invertStatus, &UtilityKit::invertClipboard));
    return rows;
}

} // namespace pierlane::UtilityFaces
