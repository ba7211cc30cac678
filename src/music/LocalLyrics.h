#pragma once

// Lyrics the user imported for one recording, kept as one small JSON record
// per lookup key in a folder of their own. Every lookup checks the record
// again; nothing is cached and nothing is deleted except by remove().

#include "music/LyricsService.h"
#include "music/LyricsValues.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane {

class LocalLyrics : public LyricsLocalStore {
public:
    enum class ImportError { unsupported, tooLarge, unreadable, empty, mismatch };
    // The sentence the user sees for the error.
    static QString message(ImportError error);

    static constexpr qint64 importLimit = 512'000;
    static constexpr qint64 recordLimit = 1'024'000;

    // A failure: one of the import errors, or the file system's own message.
    struct Failure {
        std::optional<ImportError> error;
        QString fileSystemError; // used when `error` is absent
        QString description() const { return error ? message(*error) : fileSystemError; }
    };
    template <typename T>
    struct Outcome {
        std::optional<T> value;
        Failure failure; // meaningful when `value` is absent
        bool ok() const { return value.has_value(); }
    };

    // The folder need not exist yet: the first import creates it.
    explicit LocalLyrics(QString directory) : m_directory(std::move(directory)) {}

    const QString& directory() const { return m_directory; }

    // The record file of a key: the SHA-256 of its canonical JSON text, in
    // lower-case hexadecimal, with the extension "json".
    QString file(const LyricsQuery& query) const;
    // The canonical JSON text of a key: compact, members sorted by name, a
    // slash escaped, text beyond ASCII as plain UTF-8.
    static QByteArray canonicalJson(const LyricsQuery& query);

    // Reads at most limit + 1 bytes of a regular file (a symbolic link is not
    // followed and counts as unreadable).
    static Outcome<QByteArray> read(const QString& path, qint64 limit);
    // Decodes UTF-16 with a byte-order mark, else UTF-8; none when invalid.
    static std::optional<QString> decode(const QByteArray& bytes);
    // Checks the text against the key and turns it into lyrics.
    static Outcome<LyricsLookupResult> parse(const QString& text, const QString& format, const LyricsQuery& query);

    // The stored record of an imported file: its key, its decoded text and
    // its format ("lrc" or "txt"), as compact JSON.
    static QByteArray encodeRecord(const LyricsQuery& query, const QString& text, const QString& format);
    // The lyrics of a stored record for `query`; none when the bytes are no
    // record, the record belongs to another key or its text no longer passes
    // the import's checks.
    static std::optional<LyricsLookupResult> decodeRecord(const QByteArray& bytes, const LyricsQuery& query);

    Outcome<LyricsLookupResult> importChecked(const QString& path, const LyricsQuery& query);
    // The message of the file system when an existing record could not be deleted.
    std::optional<QString> removeRecord(const LyricsQuery& query);

    // LyricsLocalStore
    std::optional<LyricsLookupResult> load(const LyricsQuery& query) override;
    Imported importFile(const QString& path, const LyricsQuery& query) override;
    std::optional<QString> remove(const LyricsQuery& query) override { return removeRecord(query); }

private:
    QString m_directory;
};

} // namespace pierlane
