/*
 * Bounds-checks one annotation and converts it to and from JSON. Decoding only fills in the
 * fields, so code that relies on the bounds has to call validated() on what fromJson() returns.
 * The kind is stored as text: rawValue() gives the text, and fromRawValue() turns it back into a
 * kind when reading. The switch in rawValue() and the list in allCases() name the same five kinds
 * and have to grow together.
 */
#include "recorder/project/RecorderAnnotation.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderError.h"

#include <cmath>

namespace pierlane {

namespace {
// Measured in UTF-8 bytes, not characters: 1,024 two-byte letters such as "é" fill it exactly.
constexpr qsizetype kLongestTextBytes = 2048;
} // namespace

RecorderAnnotation RecorderAnnotation::validated() const
{
    // An infinite end would pass end > start, so finiteness is tested on its own. An empty range
    // such as 2 to 2 fails.
    requireRenderValue(std::isfinite(start) && std::isfinite(end) && end > start && start >= 0);
    // Only the centre has to lie on the canvas. With x = 0 and width 0.28 the box reaches to -0.14
    // and is still accepted.
    requireRenderValue(withinBounds(x, 0, 1) && withinBounds(y, 0, 1));
    // Trimming serves the blank test alone; the size counts surrounding spaces too. The rule holds
    // for every kind, so an arrow also needs text that is not blank.
    requireRenderValue(!text.trimmed().isEmpty() && text.toUtf8().size() <= kLongestTextBytes);
    requireRenderValue(color.isValid());
    requireRenderValue(withinBounds(width, 0.02, 1) && withinBounds(height, 0.02, 1));
    requireRenderValue(withinBounds(fontSize, 0.01, 0.15));
    // isLocalFile() looks at the URL's scheme, so a file that does not exist passes.
    requireRenderValue(!imageURL || imageURL->isLocalFile());
    return *this;
}

QJsonObject RecorderAnnotation::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("text"), text},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("kind"), rawValue(kind)},
        {QStringLiteral("width"), width},
        {QStringLiteral("height"), height},
        {QStringLiteral("color"), color.toJson()},
        {QStringLiteral("fontSize"), fontSize},
    };
    if (imageURL)
        object.insert(QStringLiteral("imageURL"), json::urlText(*imageURL));
    return object;
}

RecorderAnnotation RecorderAnnotation::fromJson(const QJsonObject& object)
{
    // Starting from the declared defaults lets value_or() below keep a default for each absent
    // key. The random id made here is replaced by the next line.
    RecorderAnnotation a;
    a.id = json::requiredUuid(object, QStringLiteral("id"));
    a.start = json::requiredDouble(object, QStringLiteral("start"));
    a.end = json::requiredDouble(object, QStringLiteral("end"));
    a.text = json::optionalString(object, QStringLiteral("text")).value_or(a.text);
    a.x = json::optionalDouble(object, QStringLiteral("x")).value_or(a.x);
    a.y = json::optionalDouble(object, QStringLiteral("y")).value_or(a.y);
    a.kind = json::optionalEnum<Kind>(object, QStringLiteral("kind"), fromRawValue<Kind>).value_or(a.kind);
    a.imageURL = json::optionalUrl(object, QStringLiteral("imageURL"));
    a.width = json::optionalDouble(object, QStringLiteral("width")).value_or(a.width);
    a.height = json::optionalDouble(object, QStringLiteral("height")).value_or(a.height);
    // A colour that is present must be a JSON object and replaces the default as a whole.
    if (auto color = json::optionalValue(object, QStringLiteral("color")))
        a.color = RecorderRenderColor::fromJson(json::toObject(*color, QStringLiteral("color")));
    a.fontSize = json::optionalDouble(object, QStringLiteral("fontSize")).value_or(a.fontSize);
    return a;
}

QString rawValue(RecorderAnnotation::Kind kind)
{
    using K = RecorderAnnotation::Kind;
    switch (kind) {
    // These strings end up in saved JSON, so changing one makes earlier documents with that kind
    // unreadable.
    case K::text: return QStringLiteral("text");
    case K::arrow: return QStringLiteral("arrow");
    case K::rectangle: return QStringLiteral("rectangle");
    case K::ellipse: return QStringLiteral("ellipse");
    case K::image: return QStringLiteral("image");
    }
    // Reached only by a value outside the enumeration, for example from a cast; the result is a
    // null string.
    return {};
}

template <> std::optional<RecorderAnnotation::Kind> fromRawValue<RecorderAnnotation::Kind>(const QString& raw)
{
    return caseWithRawValue<RecorderAnnotation::Kind>(raw);
}

template <> const std::vector<RecorderAnnotation::Kind>& allCases<RecorderAnnotation::Kind>()
{
    using K = RecorderAnnotation::Kind;
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<K> cases{K::text, K::arrow, K::rectangle, K::ellipse, K::image};
    return cases;
}

} // namespace pierlane
