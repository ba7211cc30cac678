#pragma once

#include "platform/FileCleanup.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace pierlane {

class SerialWorker;

// The shared state and actions of the utility widgets, with the periodic
// tick that also drives the clipboard history's polling.
class UtilityKit : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool surfaceVisible READ surfaceVisible WRITE setSurfaceVisible NOTIFY surfaceVisibleChanged)
    Q_PROPERTY(bool stayAwake READ stayAwake WRITE setStayAwake NOTIFY stayAwakeChanged)
    Q_PROPERTY(QString latestClip READ latestClip NOTIFY latestClipChanged)
    Q_PROPERTY(QString linkInput READ linkInput WRITE setLinkInput NOTIFY textsChanged)
    Q_PROPERTY(QString cleanedLink READ cleanedLink NOTIFY textsChanged)
    Q_PROPERTY(QString lastPass READ lastPass NOTIFY textsChanged)
    Q_PROPERTY(QString wordStatus READ wordStatus NOTIFY textsChanged)
    Q_PROPERTY(QString base64Status READ base64Status NOTIFY textsChanged)
    Q_PROPERTY(QString hashStatus READ hashStatus NOTIFY textsChanged)
    Q_PROPERTY(QString jsonStatus READ jsonStatus NOTIFY textsChanged)
    Q_PROPERTY(QString encodeStatus READ encodeStatus NOTIFY textsChanged)
    Q_PROPERTY(QString decodeStatus READ decodeStatus NOTIFY textsChanged)
    Q_PROPERTY(QString caseStatus READ caseStatus NOTIFY textsChanged)
    Q_PROPERTY(QString trimStatus READ trimStatus NOTIFY textsChanged)
    Q_PROPERTY(QString sortStatus READ sortStatus NOTIFY textsChanged)
    Q_PROPERTY(QString uniqueStatus READ uniqueStatus NOTIFY textsChanged)
    Q_PROPERTY(QString reverseStatus READ reverseStatus NOTIFY textsChanged)
    Q_PROPERTY(QString slugStatus READ slugStatus NOTIFY textsChanged)
    Q_PROPERTY(QString joinStatus READ joinStatus NOTIFY textsChanged)
    Q_PROPERTY(QString wrapStatus READ wrapStatus NOTIFY textsChanged)
    Q_PROPERTY(QString extractStatus READ extractStatus NOTIFY textsChanged)
    Q_PROPERTY(QString markdownStatus READ markdownStatus NOTIFY textsChanged)
    Q_PROPERTY(QString lineStatus READ lineStatus NOTIFY textsChanged)
    Q_PROPERTY(QString titleStatus READ titleStatus NOTIFY textsChanged)
    Q_PROPERTY(QString sentenceStatus READ sentenceStatus NOTIFY textsChanged)
    Q_PROPERTY(QString invertStatus READ invertStatus NOTIFY textsChanged)
    Q_PROPERTY(QString cacheStatus READ cacheStatus NOTIFY textsChanged)
    Q_PROPERTY(QString trashStatus READ trashStatus NOTIFY textsChanged)

public:
    explicit UtilityKit(bool preview = false, QObject* parent = nullptr);
    ~UtilityKit() override;

    bool isPreview() const { return m_preview; }

    // Starts (true) or stops (false) the periodic tick; nothing in a preview.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Makes the kit inactive and ends the work of its workers.
    void stop();
    int stopCount() const { return m_stopCount; }

    // Whether a dock surface shows the kit's widgets.
    bool surfaceVisible() const { return m_surfaceVisible; }
    void setSurfaceVisible(bool visible);

    bool stayAwake() const { return m_stayAwake; }
    void setStayAwake(bool stayAwake);

    // The colour sampler of the utility widgets; its work arrives with those
    // widgets, until then a request is only counted.
    void captureColor() { ++m_captureColorCount; }
    int captureColorCount() const { return m_captureColorCount; }
    int cleanLinkCount() const { return m_cleanLinkCount; }

    // --- Pasteboard text ---------------------------------------------------
    // The first 80 characters of the text a kit action last put on the
    // clipboard; empty when that text was marked concealed.
    QString latestClip() const { return m_latestClip; }
    QString linkInput() const { return m_linkInput; }
    void setLinkInput(const QString& text);
    QString cleanedLink() const { return m_cleanedLink; }
    QString lastPass() const { return m_lastPass; }

    QString wordStatus() const { return m_wordStatus; }
    QString base64Status() const { return m_base64Status; }
    QString hashStatus() const { return m_hashStatus; }
    QString jsonStatus() const { return m_jsonStatus; }
    QString encodeStatus() const { return m_encodeStatus; }
    QString decodeStatus() const { return m_decodeStatus; }
    QString caseStatus() const { return m_caseStatus; }
    QString trimStatus() const { return m_trimStatus; }
    QString sortStatus() const { return m_sortStatus; }
    QString uniqueStatus() const { return m_uniqueStatus; }
    QString reverseStatus() const { return m_reverseStatus; }
    QString slugStatus() const { return m_slugStatus; }
    QString joinStatus() const { return m_joinStatus; }
    QString wrapStatus() const { return m_wrapStatus; }
    QString extractStatus() const { return m_extractStatus; }
    QString markdownStatus() const { return m_markdownStatus; }
    QString lineStatus() const { return m_lineStatus; }
    QString titleStatus() const { return m_titleStatus; }
    QString sentenceStatus() const { return m_sentenceStatus; }
    QString invertStatus() const { return m_invertStatus; }

    // Each reads the clipboard's plain text, writes the transformed text back
    // as the clipboard's only content and reports in its status field. A
    // concealed clipboard item (a password manager's) stays concealed.
    void encodeClipboard();
    void hashClipboard();
    void urlEncodeClipboard();
    void urlDecodeClipboard();
    void toggleClipboardCase();
    void trimClipboard();
    void sortClipboardLines();
    void uniqueClipboardLines();
    void reverseClipboardLines();
    void slugClipboard();
    void joinClipboardLines();
    void wrapClipboard();
    void markdownWrapClipboard();
    void titleCaseClipboard();
    void sentenceCaseClipboard();
    void invertClipboard();
    void extractClipboardURLs();
    void countClipboardWords();
    void countClipboardLines();
    void prettyJSON();
    // Cleans `linkInput`, or the clipboard's link when that is empty, and
    // puts a non-empty result on the clipboard.
    void cleanCurrentLink();
    // Copies three random words of the pass-phrase list, marked concealed.
    void makePassphrase();

    // The rules behind the operations: pure, callable from any thread.
    static QString base64Encoded(const QString& text);
    static QString sha256(const QString& text);
    static QString percentEncoded(const QString& text);
    static QString percentDecoded(const QString& text);
    // The toggled text and whether it was lower-cased.
    static std::pair<QString, bool> toggledCase(const QString& text);
    static QString trimmed(const QString& text);
    static QString sortedLines(const QString& text);
    static QString uniqueLines(const QString& text);
    static QString reversedLines(const QString& text);
    static QString joinedLines(const QString& text);
    static QString wrapped(const QString& text, int width);
    static QString markdownQuote(const QString& text);
    static QString titleCased(const QString& text);
    static QString sentenceCased(const QString& text);
    static QString inverted(const QString& text);
    static QString slug(const QString& text);
    static QStringList urls(const QString& in);
    static QString wordSummary(const QString& text);
    static QString lineCountText(const QString& text);
    static QString prettifyJSON(const QString& text);
    static QString cleaned(const QString& text);
    // User-perceived characters (grapheme clusters).
    static int characterCount(const QString& text);
    static QString firstCharacters(const QString& text, int count);

    static const QStringList& passphraseWords();
    // `count` words drawn uniformly from `words` with the system's secure
    // random source, joined by "-".
    static QString passphrase(const QStringList& words, int count);

    // --- Disks, trash and clean-up ----------------------------------------
    QString cacheStatus() const { return m_cacheStatus; }
    QString trashStatus() const { return m_trashStatus; }
    // Whether an emptying of the caches or the Trash is under way.
    bool cleanupRunning() const { return m_cachesRunning || m_trashRunning; }

    // Deletes the entries of the per-user cache folder on a worker thread
    // and reports in `cacheStatus`; a second call while one runs is ignored.
    void emptyUserCaches();
    // Empties the user's freedesktop Trash (the home Trash and the Trash
    // folders on mounted volumes) on a worker thread; reports in `trashStatus`.
    void emptyTrash();

    // Where emptyTrash looks, given the home Trash folder; runs on the worker.
    // Tests point it at their own folders.
    std::function<QStringList(const QString& homeTrash)> trashFoldersReader = fileCleanup::trashFolders;

    static QString cacheStatusText(const CleanupOutcome& outcome);
    static QString trashStatusText(const CleanupOutcome& outcome);

signals:
    void surfaceVisibleChanged();
    void stayAwakeChanged();
    void latestClipChanged();
    // Any of the status and result texts changed.
    void textsChanged();

private:
    struct ClipboardText {
        QString text;
        bool concealed = false;
    };
    ClipboardText readClipboard() const;
    void writeClipboard(const QString& text, bool concealed);
    void setText(QString& field, const QString& value);
    // Reads the clipboard; empty text gives "Clipboard empty" in `status`,
    // otherwise the rule's text is written back and its status shown.
    template <typename Rule>
    void transform(QString& status, Rule rule);

    bool m_preview = false;
    bool m_active = false;
    bool m_surfaceVisible = false;
    bool m_stayAwake = false;
    int m_stopCount = 0;
    int m_captureColorCount = 0;
    int m_cleanLinkCount = 0;

    QString m_latestClip = QStringLiteral("Clipboard is empty");
    QString m_linkInput;
    QString m_cleanedLink;
    QString m_lastPass = QStringLiteral("Tap to copy");
    QString m_wordStatus = QStringLiteral("Copy text first");
    QString m_base64Status = QStringLiteral("Encode clip");
    QString m_hashStatus = QStringLiteral("Hash clip");
    QString m_jsonStatus = QStringLiteral("Pretty-print JSON");
    QString m_encodeStatus = QStringLiteral("Encode clip");
    QString m_decodeStatus = QStringLiteral("Decode clip");
    QString m_caseStatus = QStringLiteral("Toggle case");
    QString m_trimStatus = QStringLiteral("Trim clip");
    QString m_sortStatus = QStringLiteral("Sort lines");
    QString m_uniqueStatus = QStringLiteral("Unique lines");
    QString m_reverseStatus = QStringLiteral("Reverse lines");
    QString m_slugStatus = QStringLiteral("Slug clip");
    QString m_joinStatus = QStringLiteral("Join lines");
    QString m_wrapStatus = QStringLiteral("Wrap clip");
    QString m_extractStatus = QStringLiteral("Extract URLs");
    QString m_markdownStatus = QStringLiteral("Wrap as quote");
    QString m_lineStatus = QStringLiteral("Count lines");
    QString m_titleStatus = QStringLiteral("Title case");
    QString m_sentenceStatus = QStringLiteral("Sentence case");
    QString m_invertStatus = QStringLiteral("Invert clip");
    QString m_cacheStatus = QStringLiteral("User caches");
    QString m_trashStatus = QStringLiteral("Empty Trash");

    std::unique_ptr<SerialWorker> m_cleanup;
    bool m_cachesRunning = false;
    bool m_trashRunning = false;
};

} // namespace pierlane
