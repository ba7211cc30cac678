#pragma once

// The context menu of a lyric view: import an LRC or TXT file for the playing
// track, remove lyrics imported earlier, or open the page of the lyrics'
// source. It owns the file chooser and the alert that reports a failed import
// or removal. Attached to any widget, which keeps its own layout.

#include "music/LyricsService.h"
#include "music/PlayingItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace pierlane {

class LyricsImportMenu : public QObject {
    Q_OBJECT

public:
    static QString importTitle() { return QStringLiteral("Import Lyrics (LRC or TXT)\u2026"); }
    static QString removeTitle() { return QStringLiteral("Remove Local Lyrics"); }
    static QString alertTitle() { return QStringLiteral("Lyrics import"); }
    // "About " and the source's name, or "About lyrics source" without one.
    static QString aboutTitle(const std::optional<QString>& source);
    // The chooser's filter: LRC files and plain text.
    static QString chooserFilter();

    // What the file chooser ended with: a chosen file, a cancelled choice, or
    // a failure with its description.
    struct Choice {
        std::optional<QString> path;
        bool cancelled = false;
        QString failure;
    };

    // The system parts, replaceable in tests: the chooser reports its choice
    // through `done` (once); the alert shows a message titled "Lyrics import"
    // and calls `closed` when it is dismissed in any way; a call while an
    // alert is shown replaces its message.
    struct Presenter {
        std::function<void(QWidget* parent, std::function<void(Choice)> done)> chooseFile;
        std::function<void(QWidget* parent, const QString& message, std::function<void()> closed)> showAlert;
        std::function<void(const QUrl& url)> openURL;
    };

    // `item` answers the track the menu acts on whenever the menu opens.
    LyricsImportMenu(QWidget* view, LyricsService* lyrics, std::function<std::optional<PlayingItem>()> item,
                     Presenter presenter = {});

    // Gives `view` the menu on a secondary click anywhere in its rectangle.
    static LyricsImportMenu* attach(QWidget* view, LyricsService* lyrics,
                                    std::function<std::optional<PlayingItem>()> item, Presenter presenter = {});

    // Fills `menu` with the items the service's current values call for.
    void populate(QMenu* menu);

    // The actions behind the items, also for keyboard paths.
    void chooseImport();
    void removeLocalLyrics();
    void openSource();
    // Ends a file choice; ignored when no key is pending.
    void completeImport(const Choice& choice);
    // The alert was dismissed.
    void dismissAlert();

    bool importing() const { return m_importing; }
    const std::optional<LyricsQuery>& importQuery() const { return m_importQuery; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

signals:
    void errorMessageChanged();

private:
    void showContextMenu(const QPoint& position);
    void setErrorMessage(std::optional<QString> message);

    QPointer<QWidget> m_view;
    QPointer<LyricsService> m_lyrics;
    std::function<std::optional<PlayingItem>()> m_item;
    Presenter m_presenter;
    bool m_importing = false;
    std::optional<LyricsQuery> m_importQuery;
    std::optional<QString> m_errorMessage;
};

} // namespace pierlane
