#pragma once

// One caption of an edit: a text shown from `start` to `end`, seconds on the
// edited timeline; its lines are separated by line feeds. The captions live
// in the edit's render options and are saved with the project.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace pierlane {

struct RecorderCaption {
    QUuid id;
    double start = 0;
    double end = 0;
    QString text;

    // "id" (upper-case UUID text), "start", "end" and "text".
    QJsonObject toJson() const;
    // All four keys are required; a missing, null or mistyped one throws
    // JsonDecodeError. Other keys are ignored; nothing is checked.
    static RecorderCaption fromJson(const QJsonValue& value);

    friend bool operator==(const RecorderCaption&, const RecorderCaption&) = default;
};

} // namespace pierlane
