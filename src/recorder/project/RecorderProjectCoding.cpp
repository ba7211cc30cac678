/*
 * Carries a project to document bytes and back under one set of limits. Reading checks the raw
 * bytes, parses them, walks the tree, turns each media reference into an absolute local URL and
 * only then builds the project. Writing checks the project, measures its text and tree against the
 * same limits, then shortens references inside the document's folder and produces the final text.
 * Both directions share the scan, the tree walk and the reference mapping, so a change to one of
 * these affects what can be saved as well as what can be opened.
 */
#include "recorder/project/RecorderProjectCoding.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderProjectPaths.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pierlane::RecorderProjectCoding {

namespace {

// Shared by the byte scan and the tree walk, so that both report the same limit.
RecorderProjectError tooManyNodes()
{
    return RecorderProjectError::limit(QStringLiteral("JSON nodes"));
}

// The pre-scan: bounds the parser's work before any value is made.
void scan(const QByteArray& data)
{
    // One pass with constant memory. It works on single bytes because no byte of a multi-byte
    // UTF-8 character equals an ASCII quote, bracket or backslash. It is no syntax check: a
    // mismatched pair such as [} or an unclosed bracket passes here and is left to the parser.
    bool inString = false;
    bool escaped = false;
    bool inScalar = false;
    int depth = 0;
    qsizetype nodes = 0;
    for (const char byte : data) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (byte == '\\')
                escaped = true;
            else if (byte == '"')
                inString = false;
            // Brackets and commas inside a string are text and must not count. The escape flag
            // lasts for one byte, so an escaped quote does not end the string, while a quote after
            // two backslashes does.
            continue;
        }
        switch (byte) {
        case '[':
        case '{':
            inScalar = false;
            // Tested on opening, so 16 open levels pass and the 17th throws.
            if (++depth > maximumDepth)
                throw RecorderProjectError::limit(QStringLiteral("nesting depth"));
            if (++nodes > maximumNodes)
                throw tooManyNodes();
            break;
        case ']':
        case '}':
            inScalar = false;
            // Without this test surplus closing brackets would drive the depth negative and let
            // later nesting go deeper than the limit.
            if (depth == 0)
                throw RecorderProjectError::invalid(QStringLiteral("JSON nesting"));
            --depth;
            break;
        case '"':
            inScalar = false;
            inString = true;
            if (++nodes > maximumNodes)
                throw tooManyNodes();
            break;
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case ',':
        case ':':
            inScalar = false;
            break;
        default:
            // A run of other bytes is one number or word and counts once, at its first byte. Keys
            // count like strings, so {"a":12} makes three nodes: the object, the key and the
            // number.
            if (!inScalar) {
                inScalar = true;
                if (++nodes > maximumNodes)
                    throw tooManyNodes();
            }
        }
    }
}

// Replaces one reference in place. An absent key and a null are left as they are; any other value
// that is not text is refused here, before the decoder sees it.
void mapURL(QJsonObject& object, const QString& key, const std::function<QString(const QString&)>& transform)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || found->isNull())
        return;
    if (!found->isString())
        throw RecorderProjectError::unsafeURL();
    object.insert(key, transform(found->toString()));
}

// Maps `key` of every element of the array at `arrayKey` of `object`, when
// that is an array of objects only; anything else is left to the decoder.
void mapEach(QJsonObject& object, const QString& arrayKey, const QString& key,
             const std::function<QString(const QString&)>& transform)
{
    const QJsonValue value = object.value(arrayKey);
    if (!value.isArray())
        return;
    QJsonArray array = value.toArray();
    // One element that is no object leaves the whole array untouched. Mapping it anyway would put
    // an empty object in its place, and the decoder would no longer see the wrong type.
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); }))
        return;
    for (qsizetype i = 0; i < array.size(); ++i) {
        QJsonObject element = array.at(i).toObject();
        mapURL(element, key, transform);
        array.replace(i, element);
    }
    // The array and its elements are copies, so each has to be put back into its parent for the
    // change to show.
    object.insert(arrayKey, array);
}

// JSON has no form for infinity or NaN, so these throw instead of producing text no parser
// accepts.
void appendNumber(QByteArray& out, double d)
{
    if (!std::isfinite(d))
        throw RecorderProjectError::invalid(QStringLiteral("number"));
    // Whole numbers as integers, as they were given; others in the shortest
    // form that reads back to the same double.
    if (std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15) {
        // Below 2 to the 53rd the conversion to qint64 is exact and cannot overflow: 3.0 is
        // written as 3. Negative zero becomes 0, which compares equal to it.
        out.append(QByteArray::number(qint64(d)));
        return;
    }
    char buffer[32];
    // The shortest form of a double needs at most 24 characters, so the buffer always suffices and
    // the result's error code is not looked at. to_chars also ignores the locale, so the decimal
    // sign stays a point.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, result.ptr - buffer);
}

// Writes one value and everything below it, and returns false as soon as a finished value leaves
// the output over the bound. Callers pass the false straight up, which ends the whole walk; the
// partial text is then of no use.
bool append(QByteArray& out, const QJsonValue& value, qsizetype maximumOutput)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        appendNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        json::appendEscapedString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue& element : value.toArray()) {
            if (!first)
                out.append(',');
            first = false;
            if (!append(out, element, maximumOutput))
                return false;
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // Remembers where this object starts, so that a rewrite can drop its text without touching
        // what its parents have written.
        const qsizetype opened = out.size();
        out.append('{');
        // The object keeps its keys in order already, so they are written
        // as they come; should one ever come out of order, the object is
        // written again from its sorted keys.
        QString previous;
        bool sorted = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            QString key = it.key();
            if (it != object.begin()) {
                // Equal keys count as out of order too. QString compares by UTF-16 code unit, as
                // the sort below does, so both paths give the same order.
                if (!(previous < key)) {
                    sorted = false;
                    break;
                }
                out.append(',');
            }
            json::appendEscapedString(out, key);
            out.append(':');
            if (!append(out, it.value(), maximumOutput))
                return false;
            previous = std::move(key);
        }
        if (!sorted) {
            // Keeps the opening brace and drops the members written so far.
            out.truncate(opened + 1);
            QStringList keys = object.keys();
            std::sort(keys.begin(), keys.end());
            for (const QString& key : keys) {
                if (&key != &keys.front())
                    out.append(',');
                json::appendEscapedString(out, key);
                out.append(':');
                if (!append(out, object.value(key), maximumOutput))
                    return false;
            }
        }
        out.append('}');
        break;
    }
    }
    // Exactly the maximum still passes. The size is tested after a value is written, so the buffer
    // can briefly run over the bound.
    return out.size() <= maximumOutput;
}

} // namespace

std::optional<QByteArray> sortedCompact(const QJsonValue& value, qsizetype maximumOutput)
{
    QByteArray out;
    // Room for the largest document at once: only the pages written are
    // ever touched.
    out.reserve(qMin<qsizetype>(maximumOutput, maximumBytes) + 1);
    if (!append(out, value, maximumOutput))
        return std::nullopt;
    return out;
}

QJsonObject boundedObject(const QByteArray& data)
{
    if (data.size() > maximumBytes)
        throw RecorderProjectError::limit(QStringLiteral("file size"));
    // Before the parser, so that the nesting and the number of values are bounded by the time it
    // runs. The scan also keeps the recursion of checkTree shallow.
    scan(data);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // The parser's own error, in the project's words: its text ("illegal
    // number") is no sentence to show.
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodeError(RecorderProjectError::invalid(QStringLiteral("JSON")).errorDescription());
    if (!document.isObject())
        throw RecorderProjectError::invalid(QStringLiteral("document"));
    const QJsonObject object = document.object();
    // checkTree only adds to these counters, so each document has to start from zero.
    qsizetype nodes = 0;
    qsizetype textBytes = 0;
    checkTree(object, nodes, textBytes);
    return object;
}

namespace {

// The length of the text in UTF-8, counted without converting it; a lone
// surrogate counts as the one byte ("?") QString::toUtf8 writes for it.
qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A valid pair is two UTF-16 units but one character of four bytes, so the second unit
            // is skipped. The text "a€" followed by one emoji counts 1 + 3 + 4 = 8 bytes.
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(c)) {
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

} // namespace

void checkTree(const QJsonValue& value, qsizetype& nodes, qsizetype& textBytes)
{
    // Checks each string alone and the running total, both with the limit itself allowed: 4,096
    // bytes pass, 4,097 do not. The sizes are those of the decoded text, without quotes or
    // escapes.
    const auto countString = [&](const QString& text) {
        const qsizetype bytes = utf8Length(text);
        textBytes += bytes;
        if (bytes > maximumStringBytes || textBytes > maximumTextBytes)
            throw RecorderProjectError::limit(QStringLiteral("text"));
    };
    if (++nodes > maximumNodes)
        throw tooManyNodes();
    if (value.isString()) {
        countString(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            checkTree(element, nodes, textBytes);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The key is counted here and its value in the recursive call, which gives the same
            // count as the byte scan.
            if (++nodes > maximumNodes)
                throw tooManyNodes();
            countString(it.key());
            checkTree(it.value(), nodes, textBytes);
        }
    }
}

void mapReferences(QJsonObject& tree, const std::function<QString(const QString&)>& transform)
{
    mapEach(tree, QStringLiteral("clips"), QStringLiteral("sourceURL"), transform);
    const QJsonValue optionsValue = tree.value(QStringLiteral("renderOptions"));
    // Wrongly typed options are left for the decoder to report. The scenes have been mapped by
    // then.
    if (!optionsValue.isObject())
        return;
    QJsonObject options = optionsValue.toObject();
    mapURL(options, QStringLiteral("webcamURL"), transform);
    const QJsonValue frameValue = options.value(QStringLiteral("frameStyle"));
    if (frameValue.isObject()) {
        QJsonObject frame = frameValue.toObject();
        mapURL(frame, QStringLiteral("mediaURL"), transform);
        options.insert(QStringLiteral("frameStyle"), frame);
    }
    mapEach(options, QStringLiteral("audioTracks"), QStringLiteral("sourceURL"), transform);
    mapEach(options, QStringLiteral("annotations"), QStringLiteral("imageURL"), transform);
    mapEach(options, QStringLiteral("webcamSegments"), QStringLiteral("sourceURL"), transform);
    // Put back last, once all the nested references have been changed in the copy.
    tree.insert(QStringLiteral("renderOptions"), options);
}

QString encodedComponent(const QString& component)
{
    QString out;
    // Goes by whole code points, so a character outside the basic plane is classified and encoded
    // as one, not as two surrogates.
    for (const char32_t c : component.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        // Relies on the order of QChar::Category, where marks and numbers lie side by side and the
        // letter categories form a second run.
        const bool kept = (category >= QChar::Mark_NonSpacing && category <= QChar::Number_Other)
            || (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) || c == U'-' || c == U'.'
            || c == U'_' || c == U'~';
        const QString text = QString::fromUcs4(&c, 1);
        if (kept) {
            out += text;
            continue;
        }
        // The cast to uchar keeps bytes from 0x80 up from turning negative. A space becomes %20
        // and a slash %2F, so a component cannot split in two when joined.
        for (const char byte : text.toUtf8())
            out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString storedReference(const QString& reference, const QUrl& documentURL)
{
    const QUrl url(reference, QUrl::StrictMode);
    if (!url.isValid())
        throw RecorderProjectError::unsafeURL();
    RecorderProjectPaths::validateLocal(url);
    const QUrl folder = RecorderProjectPaths::folderOf(documentURL);
    if (!RecorderProjectPaths::contains(url, folder))
        return reference;
    const QStringList components = RecorderProjectPaths::pathComponents(url);
    // Leaves out the components shared with the document's folder: media/my clip.mov below it
    // becomes media/my%20clip.mov.
    const qsizetype skipped = RecorderProjectPaths::pathComponents(folder).size();
    QStringList pieces;
    for (qsizetype i = skipped; i < components.size(); ++i)
        pieces.append(encodedComponent(components[i]));
    const QString relative = pieces.join(QLatin1Char('/'));
    try {
        // The relative form is kept only when reading it back gives the same URL. If it differs or
        // is refused with a project error, that is no failure of the save: the full reference is
        // stored instead.
        if (RecorderProjectPaths::decodedReference(relative, documentURL) == url)
            return relative;
    } catch (const RecorderProjectError&) {
    }
    return reference;
}

QByteArray encode(const RecorderProject& project, const QUrl& documentURL)
{
    RecorderProjectPaths::validateLocal(documentURL);
    project.validate();
    QJsonObject tree = project.toJson();
    // The written form is held to the limits a reader holds it to. Parsing
    // the text just written would give this very tree back (numbers are
    // written in a form that reads back exactly), so the text is scanned
    // and the tree itself walked instead of parsed again.
    const std::optional<QByteArray> plain = sortedCompact(tree);
    if (!plain)
        throw RecorderProjectError::limit(QStringLiteral("file size"));
    // Comes before the tree walk, whose recursion has no depth limit of its own.
    scan(*plain);
    qsizetype nodes = 0;
    qsizetype textBytes = 0;
    checkTree(tree, nodes, textBytes);
    // Changes only the local tree; the project keeps its full references. The text is then built
    // again, since the references in it have changed, and its size is checked once more.
    mapReferences(tree, [&](const QString& reference) { return storedReference(reference, documentURL); });
    const std::optional<QByteArray> document = sortedCompact(tree);
    if (!document)
        throw RecorderProjectError::limit(QStringLiteral("file size"));
    return *document;
}

RecorderProject decode(const QByteArray& data, const QUrl& documentURL)
{
    RecorderProjectPaths::validateLocal(documentURL);
    QJsonObject tree = boundedObject(data);
    try {
        // Checked before any reference is touched, so a document of another version is reported as
        // such and not as one with a bad reference or a missing key.
        const qint64 version = json::requiredInteger(tree, QStringLiteral("version"));
        if (version != 1)
            throw RecorderProjectError::unsupportedVersion(version);
        // Runs before the decoder, which therefore sees full URLs only and needs no knowledge of
        // the document's location.
        mapReferences(tree, [&](const QString& reference) {
            const QUrl url = RecorderProjectPaths::decodedReference(reference, documentURL);
            RecorderProjectPaths::validateLocal(url);
            return json::urlText(url);
        });
        // Ends with the project's own check. Project errors from inside this block pass through
        // unchanged; only JsonDecodeError is reworded below.
        return RecorderProject::fromJson(tree);
    } catch (const JsonDecodeError&) {
        // A key missing or of the wrong type: the decoder's own error, in
        // the project's words (its text names the key for a developer).
        throw JsonDecodeError(RecorderProjectError::invalid(QStringLiteral("document")).errorDescription());
    }
}

} // namespace pierlane::RecorderProjectCoding
