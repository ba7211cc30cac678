#pragma once

// The reader of the three kinds of package part the Word outline needs: a
// slide (its text runs, one line per paragraph), the presentation part (the
// slide order) and the presentation's relationships (which part each slide
// identifier names). Streaming, without namespace processing, so names are
// compared as written, prefix included ("a:t", "p:sldId"); a part carrying
// a document type or entity declaration never reaches the reader at all.

#include "tools/presentations/PresentationPDFError.h"

#include <QHash>
#include <QXmlStreamAttributes>
#include <QString>
#include <QStringList>

namespace pierlane {

class PresentationWordXML {
public:
    enum class Mode {
        // A slide part: collect its text.
        slide,
        // The presentation part: collect the slide order.
        order,
        // The presentation's relationship part: slide identifiers to part paths.
        relationships,
    };

    // Longest part text handed to the reader, in UTF-8 bytes.
    static constexpr qint64 maximumPartBytes = 1'048'576;
    // Longest text of one slide, in UTF-8 bytes.
    static constexpr qint64 maximumSlideTextBytes = 262'144;
    static constexpr int maximumSlides = 200;

    // The filled reader of `text` in `mode`, or malformed: too long, a
    // declaration, not well formed, or a limit hit while reading.
    static PresentationResult<PresentationWordXML> parse(const QString& text, Mode mode);

    Mode mode() const { return m_mode; }
    // Mode slide: the runs of each paragraph joined, each paragraph ended
    // by one line break (runs of empty paragraphs give one).
    const QString& text() const { return m_text; }
    // Mode order: the slides' relationship identifiers in presentation order.
    const QStringList& order() const { return m_order; }
    // Mode relationships: identifier to package path ("ppt/slides/...").
    const QHash<QString, QString>& relationships() const { return m_relationships; }

private:
    explicit PresentationWordXML(Mode mode) : m_mode(mode) {}
    // The reader's events; false stops the reading (a limit was hit).
    bool started(QStringView name, const QXmlStreamAttributes& attributes);
    bool characters(QStringView characters);
    void ended(QStringView name);

    Mode m_mode;
    QString m_text;
    qint64 m_textBytes = 0;
    QStringList m_order;
    QHash<QString, QString> m_relationships;
    bool m_reading = false;
    bool m_failed = false;
};

// The UTF-8 length of `text` (a lone surrogate counts as the three bytes of
// its replacement).
qint64 utf8Length(QStringView text);

} // namespace pierlane
