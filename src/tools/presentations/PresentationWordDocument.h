#pragma once

// The Word outline of a presentation as styled text, and its form as a
// minimal WordprocessingML package (".docx"): the content types, the package
// relationships, the document with its relationships and a styles part with
// "Normal" and "heading 1". Headings are bold 18 pt in the "heading 1"
// paragraph style, the slide text regular 12 pt; each line break of the text
// ends a paragraph. No document properties are written.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pierlane {

class PresentationWordOutline {
public:
    enum class Style {
        // A slide's heading: bold, 18 points.
        heading,
        // A slide's text: regular, 12 points.
        body,
    };

    struct Run {
        QString text;
        Style style = Style::body;
        bool operator==(const Run&) const = default;
    };

    struct Paragraph {
        // Without their line breaks; none for an empty paragraph.
        QList<Run> runs;
        // The style of the line break that ends it (of its last run when the
        // text ends without one).
        Style style = Style::body;
        bool operator==(const Paragraph&) const = default;
    };

    // Appends `text` in `style`, joined to the last run when that has the
    // same style.
    void append(const QString& text, Style style);
    // In UTF-16 code units.
    qsizetype length() const { return m_length; }
    const QList<Run>& runs() const { return m_runs; }
    // The text cut at each line break ("\n", "\r", "\r\n" or U+2029): each
    // break ends a paragraph; text after the last break is one more.
    QList<Paragraph> paragraphs() const;

private:
    QList<Run> m_runs;
    qsizetype m_length = 0;
};

namespace PresentationWordDocument {

// The package's bytes; nothing when the compressor fails. Characters that
// XML 1.0 cannot carry (controls other than the tab, lone surrogates,
// U+FFFE and U+FFFF) are left out; a tab becomes Word's tab.
std::optional<QByteArray> docx(const PresentationWordOutline& outline);

} // namespace PresentationWordDocument

} // namespace pierlane
