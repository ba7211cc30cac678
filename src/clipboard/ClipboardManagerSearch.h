#pragma once

// The search of the clipboard history screens. A clip matches a query when
// every word of the query (split at white space) occurs in the clip's
// searchable text, ignoring case and accents; a query without words matches
// every clip. The searchable text is the clip's text, link, page title, the
// link's host and its kind's name ("Text", "Image", "Link", "File"), followed
// for files by the paths of its valid file URLs.
//
// Folding a clip's text is the costly part, so the index folds each clip once
// and keeps the result under the clip's identity until the clip changes; a
// keystroke then folds only the query. Main thread only.

#include "clipboard/ClipboardManagerItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <string>
#include <vector>

namespace pierlane {

class ClipboardManagerSearchIndex {
public:
    // A query folded once for all clips.
    struct Query {
        std::vector<std::string> words; // folded, UTF-8
        bool matchesEverything() const { return words.empty(); }
    };

    static Query query(const QString& text);
    // Case folded (full folding: "ß" reads "ss"), compatibility-decomposed and
    // without combining marks, in UTF-8.
    static std::string fold(const QString& text);
    // The clip's searchable text before folding.
    static QString searchableText(const ClipboardManagerItem& item);

    bool matches(const ClipboardManagerItem& item, const Query& query);
    bool matches(const ClipboardManagerItem& item, const QString& text) { return matches(item, query(text)); }

    // Whether the clip's text is folded and current.
    bool holds(const ClipboardManagerItem& item) const;
    // Folds the clip's text now unless it is held already, so that a later
    // keystroke finds it ready.
    void prepare(const ClipboardManagerItem& item) { folded(item); }
    // Forgets the clips that are no longer listed.
    void retain(const QList<ClipboardManagerItem>& items);
    // How many clips are folded and kept.
    qsizetype size() const { return m_entries.size(); }
    // How many times a clip's text was folded since the index was made.
    quint64 folds() const { return m_folds; }

private:
    struct Entry {
        // What the folded text was made from that can change under one
        // identity (a page preview adds the title).
        QString fingerprint;
        std::optional<QString> pageTitle;
        std::string folded;
    };
    const std::string& folded(const ClipboardManagerItem& item);

    QHash<QUuid, Entry> m_entries;
    quint64 m_folds = 0;
};

} // namespace pierlane
