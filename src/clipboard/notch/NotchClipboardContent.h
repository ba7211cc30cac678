#pragma once

// The notch's clipboard tab: a compact browser of the history under the
// notch. A header row (the clipboard icon or a back button, the title and,
// while the history is on, the status, the pause button and the options),
// then exactly one of: a pending inline confirmation, the welcome (history
// off, or a preview tab), the open clip's detail, or the search row, one
// horizontal row of cards and the collection strip. Every rule of what the
// tab remembers lives in NotchClipboardTabState; this view draws that state
// and hands the user's input to it. Cards are built as they scroll into
// view and kept by their clip's identity. The whole tab takes no input
// unless it is live and not a preview. Main thread only.

#include "clipboard/ClipboardManagerService.h"
#include "clipboard/notch/NotchClipboardFileThumbnail.h"
#include "clipboard/views/ClipboardSearchField.h"
#include "foundation/Animation.h"

#include <QHash>
#include <QPoint>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QKeyEvent;
class QToolButton;

namespace pierlane {

class ClipboardManagerOptions;
class ClipboardManagerThumbnailDecoder;
class CompanionButton;
class DeskToolActionButton;
class NotchClipboardCard;
class NotchClipboardConfirmation;
class NotchClipboardDetail;
class NotchClipboardTabState;
class NotchCollectionStrip;
class PierLaneIcon;
class SystemAppearance;

// What the tab uses of the application; each may be left empty: without a
// decoder the tab decodes pictures on one of its own, without an appearance
// it moves and draws the standard contrast, an empty gate lets Qt activate
// the window for the search field, and without a file preview maker file
// clips show the file symbol.
struct NotchClipboardContentEnvironment {
    ClipboardManagerThumbnailDecoder* decoder = nullptr;
    SystemAppearance* appearance = nullptr;
    ClipboardSearchFocusGate focusGate;
    NotchClipboardFileThumbnail fileThumbnail;
};

class NotchClipboardContent : public QWidget {
    Q_OBJECT

public:
    // What shows below the header.
    enum class Body { confirmation, welcome, detail, list };
    // What the clip list shows.
    enum class Clips { loading, cards, empty };

    static inline const QString identifier = QStringLiteral("PierLane.Notch.Clipboard");
    static constexpr int headerHeight = 22;
    static constexpr int searchRowHeight = 26;
    static constexpr int listHeight = 74;
    static constexpr int cardSpacing = 5;
    static constexpr int spacing = 4;
    // How the part below the header comes in: a clip's detail opening or
    // closing springs, a question arriving or leaving eases out.
    static constexpr double detailResponse = 0.28;
    static constexpr double detailDamping = 0.9;
    static constexpr double confirmationDuration = 0.16;
    // A clip's detail grows in from this scale, anchored at its top.
    static constexpr double detailEntranceScale = 0.97;
    // Cards slide to their new places when the listed clips change.
    static constexpr double listDuration = 0.18;

    // Opens another notch tab, named by its raw value ("Home", "Files",
    // "Clipboard").
    using Navigate = std::function<void(const QString& tab)>;

    // `navigate` may be empty; `collapse` closes the notch pane and
    // `openLibrary` opens the full history window.
    NotchClipboardContent(ClipboardManagerService& service, bool preview, Navigate navigate,
                          std::function<void()> collapse, std::function<void()> openLibrary,
                          QWidget* parent = nullptr);
    NotchClipboardContent(ClipboardManagerService& service, bool preview, Navigate navigate,
                          std::function<void()> collapse, std::function<void()> openLibrary,
                          NotchClipboardContentEnvironment environment, QWidget* parent = nullptr);
    ~NotchClipboardContent() override;

    ClipboardManagerService& service() const { return m_service; }
    bool preview() const { return m_preview; }
    const Navigate& navigate() const { return m_navigate; }
    const std::function<void()>& collapse() const { return m_collapse; }
    const std::function<void()>& openLibrary() const { return m_openLibrary; }

    // Whether the tab is shown live (false for previews, renders and hidden
    // surfaces); true unless the container says otherwise.
    bool live() const;
    void setLive(bool live);

    // The tab's state, which the tests and the host drive directly.
    NotchClipboardTabState& state() const { return *m_state; }

    Body body() const;
    Clips clips() const;
    // The status text of the header: the service's status, else the count
    // of listed clips followed by " clips".
    QString statusText() const;
    // The category menu's label: the current category's title.
    QString categoryLabel() const;

    // Pieces, for the tests and the host.
    QWidget* header() const { return m_header; }
    PierLaneIcon* headerIcon() const { return m_icon; }
    CompanionButton* backButton() const { return m_back; }
    QWidget* statusGroup() const { return m_statusGroup; }
    QLabel* statusLabel() const { return m_status; }
    CompanionButton* pauseButton() const { return m_pause; }
    ClipboardManagerOptions* options() const { return m_options; }
    QWidget* searchRow() const { return m_searchRow; }
    CompanionButton* searchButton() const { return m_searchButton; }
    ClipboardSearchField* searchField() const { return m_search; }
    CompanionButton* clearButton() const { return m_clear; }
    QLabel* pausedNote() const { return m_paused; }
    QToolButton* categoryMenu() const { return m_category; }
    QLabel* loadingText() const { return m_loading; }
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyLine() const { return m_emptyLine; }
    QScrollArea* cardRow() const { return m_scroll; }
    NotchCollectionStrip* strip() const { return m_strip; }
    QWidget* welcome() const { return m_welcome; }
    DeskToolActionButton* enableButton() const { return m_enable; }
    NotchClipboardConfirmation* confirmationPanel() const { return m_confirmation; }
    NotchClipboardDetail* detail() const { return m_detail; }
    // The cards built so far, in list order.
    QList<NotchClipboardCard*> cards() const;
    NotchClipboardCard* card(const QUuid& id) const { return m_cards.value(id); }

    // The fade of the part below the header while it changes; at rest 1.
    double bodyOpacity() const;
    // The scale the part below the header is drawn at, about its top
    // centre; at rest 1.
    double bodyScale() const;
    bool bodyTransitionRunning() const;

    // Pauses or resumes, with the pasteboard of this moment as the baseline
    // (0 for a preview service).
    void togglePause();
    // Switches the history on (same baseline), then asks for the search field.
    void enableHistory();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildSearchRow();
    void buildClipList();
    void buildWelcome();
    void refresh();
    void refreshHeader();
    void refreshSearchRow();
    void refreshBody();
    void refreshClips();
    void refreshCards();
    void refreshStrip();
    void followHighlight();
    void transition(Body from, Body to);
    void placeCard(NotchClipboardCard* card, QPoint place, bool slides);
    qint64 baseline() const;

    ClipboardManagerService& m_service;
    bool m_preview;
    Navigate m_navigate;
    std::function<void()> m_collapse;
    std::function<void()> m_openLibrary;
    NotchClipboardContentEnvironment m_environment;
    std::unique_ptr<ClipboardManagerThumbnailDecoder> m_ownDecoder;
    ClipboardManagerThumbnailDecoder* m_decoder = nullptr;
    NotchClipboardTabState* m_state = nullptr;
    bool m_refreshing = false;
    std::optional<QUuid> m_followedHighlight;

    QWidget* m_header = nullptr;
    PierLaneIcon* m_icon = nullptr;
    CompanionButton* m_back = nullptr;
    QWidget* m_statusGroup = nullptr;
    QLabel* m_status = nullptr;
    CompanionButton* m_pause = nullptr;
    ClipboardManagerOptions* m_options = nullptr;

    QStackedWidget* m_body = nullptr;
    QWidget* m_list = nullptr;
    QWidget* m_searchRow = nullptr;
    CompanionButton* m_searchButton = nullptr;
    ClipboardSearchField* m_search = nullptr;
    CompanionButton* m_clear = nullptr;
    QLabel* m_paused = nullptr;
    QToolButton* m_category = nullptr;
    QStackedWidget* m_clipList = nullptr;
    QLabel* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyLine = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHash<QUuid, NotchClipboardCard*> m_cards;
    NotchCollectionStrip* m_strip = nullptr;
    QWidget* m_welcome = nullptr;
    DeskToolActionButton* m_enable = nullptr;
    NotchClipboardConfirmation* m_confirmation = nullptr;
    NotchClipboardDetail* m_detail = nullptr;
    Body m_shownBody = Body::list;
    Animator* m_bodyFade = nullptr;
    bool m_bodyGrows = false;
};

} // namespace pierlane
