#pragma once

// The Files tab: the store's shelf as a row of file cards, a selection for
// removing several references at once, the detail of one file with its
// actions, the line of the last file action's outcome, the status of a
// running conversion or outline export, and the collection strip. The File
// shelf window shows the same view. Files reach the shelf through the notch's
// and the dock's drops; this view only reads and shortens the list, and no
// removal touches a file on disk. Main thread only.

#include "dock/model/DockStore.h"
#include "dock/model/NotchActivity.h"
#include "foundation/Animation.h"
#include "notch/tabs/views/NotchFileCard.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace pierlane {

class FileConversionModel;
class FileReveal;
struct DeskToolsAccess;
class NotchCollectionStrip;
class NotchDocumentExport;
class NotchLazyStack;
class NotchPressButton;
class NotchShelfFileDetail;
class NotchShelfOperationStatus;
class PierLaneIcon;
class SystemAppearance;

// The converter and the Word outline export the shelf's file actions use
// (the utility services', outliving the view); absent: those actions are
// unavailable and no operation's status shows.
struct NotchShelfConversion {
    FileConversionModel* conversion = nullptr;
    NotchDocumentExport* documentExport = nullptr;
};

// The session's appearance the tab's buttons, cards and motion follow
// (absent: nothing reduced, no added contrast), the file manager the cards
// reveal files in (absent: nothing is revealed) and the tool windows the
// file actions open (absent: none opens); all outlive the view.
struct NotchFilesSession {
    SystemAppearance* appearance = nullptr;
    FileReveal* reveal = nullptr;
    DeskToolsAccess* deskTools = nullptr;
};

class NotchFilesContent : public QWidget {
    Q_OBJECT

public:
    enum class State { empty, list, detail };

    // `navigate` switches notch tabs from the strip; none in the File shelf
    // window.
    explicit NotchFilesContent(DockStore* store, QWidget* parent = nullptr, NotchShelfConversion conversion = {},
                               NotchFilesSession session = {});
    NotchFilesContent(DockStore* store, std::function<void(NotchActivity)> navigate, QWidget* parent = nullptr,
                      NotchShelfConversion conversion = {}, NotchFilesSession session = {});

    DockStore* store() const { return m_store; }
    // The converter and the outline export the file actions use.
    const NotchShelfConversion& conversion() const { return m_conversion; }

    // Whether thumbnails may decode; the tab takes no input without it or on
    // a preview store, and turning it off clears selection, focus and error.
    bool live() const { return m_live; }
    void setLive(bool live);
    // Whether the cards wrap into rows that fill the view's width, scrolling
    // down (a window's room), instead of standing in one row that scrolls
    // along (the notch's strip).
    bool wrapping() const;
    void setWrapping(bool wraps);

    State state() const;
    const QSet<QUrl>& selection() const { return m_selection; }
    const std::optional<QUrl>& focusedURL() const { return m_focused; }
    void setFocusedURL(const std::optional<QUrl>& url);
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString>& error);

    void toggle(const QUrl& url);
    void toggleAll();
    void removeSelected();
    // Escape: back to the list from a detail, else clears the selection and
    // the error line.
    void exitCommand();
    // Runs `action` on `url` and keeps its outcome in the error line.
    void perform(const QUrl& url, const NotchFileAction& action);

    // How the tab moves: the way into a file's detail and back springs, the
    // cards ease to their places when the shelf changes; neither under
    // Reduce Motion.
    static Spring focusSpring() { return Spring{0.28, 0.9}; }
    static EaseOut shelfEase() { return EaseOut{0.18}; }

    // The cards built so far, in shelf order: a card is made only once it
    // scrolls into view. The row they stand in, the detail when one shows,
    // and the parts.
    QList<NotchFileCard*> cards() const;
    NotchLazyStack* row() const { return m_stack; }
    // The spring of the page coming in after a change of the focused file.
    Animator& pageMotion() { return m_pageMotion; }
    NotchShelfFileDetail* detail() const { return m_detail; }
    NotchPressButton* clearButton() const { return m_clear; }
    NotchPressButton* backButton() const { return m_back; }
    NotchShelfOperationStatus* status() const { return m_status; }
    NotchCollectionStrip* strip() const { return m_strip; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void shelfChanged();
    // Shows the state's page; `shelfMoved` keeps the cards that stay on the
    // shelf and lets them ease to their new places.
    void rebuild(bool shelfMoved = false);
    NotchFileCard* makeCard(int index, QWidget* parent);
    void movePage(double progress);
    void settlePage();
    void syncHeader();
    void syncStrip();
    void syncEnabled();

    QPointer<DockStore> m_store;
    NotchShelfConversion m_conversion;
    NotchFilesSession m_session;
    std::function<void(NotchActivity)> m_navigate;
    bool m_live = false;
    QSet<QUrl> m_selection;
    std::optional<QUrl> m_focused;
    std::optional<QString> m_error;

    NotchPressButton* m_back = nullptr;
    PierLaneIcon* m_headerIcon = nullptr;
    NotchPressButton* m_clear = nullptr;
    QStackedWidget* m_middle = nullptr;
    QScrollArea* m_rowScroll = nullptr;
    NotchLazyStack* m_stack = nullptr;
    QList<QUrl> m_rowShelf; // the shelf the row's cards stand for
    NotchFileCard::Environment m_cardEnvironment;
    QWidget* m_detailPage = nullptr;
    NotchShelfFileDetail* m_detail = nullptr;
    std::optional<State> m_shownState;
    QWidget* m_movingPage = nullptr;
    Animator m_pageMotion{1, this};
    QLabel* m_errorLabel = nullptr;
    NotchShelfOperationStatus* m_status = nullptr;
    NotchCollectionStrip* m_strip = nullptr;
};

} // namespace pierlane
