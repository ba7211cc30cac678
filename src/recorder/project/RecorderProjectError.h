#pragma once

// The one error of the recorder project model, with the sentence the editor
// shows unchanged, and the records of the media that keep a project from
// opening, which its missingMedia case carries.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <exception>

namespace pierlane {

// One media place of a project.
class RecorderProjectMediaReference {
public:
    enum class Kind {
        clip,          // the source of the scene with that id
        webcamSegment, // the source of the webcam segment at that position
        audio,         // the source of the audio layer with that id
        annotation,    // the image of the annotation with that id
        webcam,        // the webcam companion file
        background,    // the canvas background medium
    };

    static RecorderProjectMediaReference clip(const QUuid& id) { return {Kind::clip, id, 0}; }
    static RecorderProjectMediaReference webcamSegment(int position) { return {Kind::webcamSegment, {}, position}; }
    static RecorderProjectMediaReference audio(const QUuid& id) { return {Kind::audio, id, 0}; }
    static RecorderProjectMediaReference annotation(const QUuid& id) { return {Kind::annotation, id, 0}; }
    static RecorderProjectMediaReference webcam() { return {Kind::webcam, {}, 0}; }
    static RecorderProjectMediaReference background() { return {Kind::background, {}, 0}; }

    Kind kind() const { return m_kind; }
    // The identifier of a clip, audio or annotation place; null otherwise.
    QUuid id() const { return m_id; }
    // The position of a webcam segment place; 0 otherwise.
    int position() const { return m_position; }

    friend bool operator==(const RecorderProjectMediaReference&, const RecorderProjectMediaReference&) = default;

private:
    RecorderProjectMediaReference(Kind kind, const QUuid& id, int position)
        : m_kind(kind)
        , m_id(id)
        , m_position(position)
    {
    }

    Kind m_kind;
    QUuid m_id;
    int m_position;
};

inline size_t qHash(const RecorderProjectMediaReference& reference, size_t seed = 0) noexcept
{
    return qHashMulti(seed, int(reference.kind()), reference.id(), reference.position());
}

// One medium that keeps a project from opening.
struct RecorderProjectMissingMedia {
    enum class Reason {
        missing,      // no file
        unauthorized, // neither beside the project nor picked by the user
        unsafe,       // refused by the path rules
        unreadable,   // any other failure to open it
    };

    RecorderProjectMediaReference reference;
    QUrl url;
    Reason reason;

    friend bool operator==(const RecorderProjectMissingMedia&, const RecorderProjectMissingMedia&) = default;
};

class RecorderProjectError : public std::exception {
public:
    enum class Kind {
        unsupportedVersion,
        invalid,
        limit,
        missingMedia,
        unknownClip,
        io,
        unsafeURL,
        sourceOverwrite,
    };

    static RecorderProjectError unsupportedVersion(qint64 version);
    // `what`: a short lower-case phrase naming the offending part.
    static RecorderProjectError invalid(const QString& what);
    static RecorderProjectError limit(const QString& which);
    static RecorderProjectError missingMedia(const QList<RecorderProjectMissingMedia>& media);
    static RecorderProjectError unknownClip(const QUuid& clip);
    // `errorNumber`: the POSIX error number of the failed call.
    static RecorderProjectError io(qint32 errorNumber);
    static RecorderProjectError unsafeURL();
    static RecorderProjectError sourceOverwrite();

    Kind kind() const { return m_kind; }
    qint64 version() const { return m_version; }
    QString text() const { return m_text; }
    QList<RecorderProjectMissingMedia> media() const { return m_media; }
    QUuid clip() const { return m_clip; }
    qint32 errorNumber() const { return m_errorNumber; }

    // The sentence the user reads.
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.constData(); }

    // Same case and equal payloads.
    friend bool operator==(const RecorderProjectError& a, const RecorderProjectError& b);

private:
    explicit RecorderProjectError(Kind kind);
    // Keeps the sentence for what(), once the payload is set.
    RecorderProjectError described();

    Kind m_kind;
    qint64 m_version = 0;
    QString m_text;
    QList<RecorderProjectMissingMedia> m_media;
    QUuid m_clip;
    qint32 m_errorNumber = 0;
    QByteArray m_what;
};

} // namespace pierlane
