#pragma once

// One annotation layer drawn over a recording, shown on the edited timeline
// while start <= t < end. Its box is centred at (x, y), fractions of the
// output canvas with y measured upward from the bottom edge.

#include "foundation/RawValue.h"
#include "recorder/project/RecorderRenderColor.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace pierlane {

struct RecorderAnnotation {
    enum class Kind { text, arrow, rectangle, ellipse, image };

    QUuid id = QUuid::createUuid();
    double start = 0; // seconds on the edited timeline
    double end = 3;
    QString text = QStringLiteral("Text");
    double x = 0.5;
    double y = 0.75;
    Kind kind = Kind::text;
    std::optional<QUrl> imageURL; // the picture of an image annotation, a local file
    double width = 0.28;   // fraction of the canvas width
    double height = 0.14;  // fraction of the canvas height
    RecorderRenderColor color{1, 1, 1};
    double fontSize = 0.035; // fraction of the canvas height

    // The annotation unchanged, or RecorderRenderException(invalidOptions)
    // when a bound is broken. No rule ties the kind to the picture.
    RecorderAnnotation validated() const;

    // Every field, "imageURL" left out when absent.
    QJsonObject toJson() const;
    // "id", "start" and "end" are required; every other key falls back to
    // its declared default when absent or null. A mistyped value or an
    // unknown kind throws JsonDecodeError. Nothing is checked.
    static RecorderAnnotation fromJson(const QJsonObject& object);

    // Field by field, numbers numerically (a NaN equals nothing).
    friend bool operator==(const RecorderAnnotation&, const RecorderAnnotation&) = default;
};

QString rawValue(RecorderAnnotation::Kind kind);
template <> std::optional<RecorderAnnotation::Kind> fromRawValue<RecorderAnnotation::Kind>(const QString& raw);
template <> const std::vector<RecorderAnnotation::Kind>& allCases<RecorderAnnotation::Kind>();

inline size_t qHash(RecorderAnnotation::Kind kind, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace pierlane
