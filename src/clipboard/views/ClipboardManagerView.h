#pragma once

// The clipboard history screen: a title row, the search box with the
// category row, the card list with its side detail pane, and a status line;
// while history is off, a welcome instead of all but the title row. The view
// keeps the transient state of one screen (search text, category, the clip
// open in the detail pane, the clip just copied, the arrow-key highlight and
// whether the search field has the keyboard) and reads everything else from
// the service on every change. Main thread only.

#include "clipboard/ClipboardManagerCategory.h"
#include "clipboard/ClipboardManagerSearch.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/views/ClipboardSearchField.h"
#include "foundation/KeyboardResultSelection.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace pierlane {

class AppNotifications;
class ClipboardManagerCard;
class ClipboardManagerCategories;
class ClipboardManagerDetail;
class ClipboardManagerOptions;
class ClipboardManagerThumbnailDecoder;
class CompanionButton;
class DeskToolWorkspace;
class NativeSymbol;
class SystemAppearance;

// What the view uses of the application; each may be left empty: without a
// decoder the view decodes thumbnails on one of its own, without a
// notification centre it hears no window activations, without an appearance
// it draws the standard contrast and transparency.
struct ClipboardManagerViewEnvironment {
    ClipboardManagerThumbnailDecoder* decoder = nullptr;
    AppNotifications* notifications = nullptr;
    SystemAppearance* appearance = nullptr;
    ClipboardSearchFocusGate focusGate;
};

class ClipboardManagerView : public QWidget {
    Q_OBJECT

public:
    enum class Library { loading, empty, cards };

    static inline const QString copiedStatus = QStringLiteral("Copied");
    // Cards are built as their clips come near the screen: at least this
    // many at first, with this much room kept for each one not built yet.
    static constexpr int firstCards = 12;
    static constexpr int cardEstimate = 82;

    // `selectedID`: the clip open at first; none for no clip.
    ClipboardManagerView(ClipboardManagerService& service, std::optional<QUuid> selectedID,
                         ClipboardManagerViewEnvironment environment = {}, QWidget* parent = nullptr);
    ~ClipboardManagerView() override;

    ClipboardManagerService& service() const { return m_service; }

    // The view's state.
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    ClipboardManagerCategory category() const { return m_category; }
    void setCategory(ClipboardManagerCategory category);
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    std::optional<QUuid> copiedID() const { return m_copiedID; }
    std::optional<QUuid> keyboardSelectionID() const { return m_keyboardSelection.id; }
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);

    // The clips that pass the category and the query, in history order.
    const QList<ClipboardManagerItem>& filtered() const { return m_filtered; }
    // The clip open in the detail pane (searched among all clips).
    std::optional<ClipboardManagerItem> selected() const;
    bool detailsPresented() const { return selected().has_value(); }
    void setDetailsPresented(bool presented);

    // Opens `id` in the detail pane (none closes it); the search field gives
    // up the keyboard while a clip is open and takes it back when it closes.
    void select(const std::optional<QUuid>& id);
    void resetKeyboardSelection();
    void clearHiddenSelection();
    // Copies the clip to the general pasteboard and marks it on success.
    void copy(const QUuid& id);

    // The search field's keys.
    void move(int step);
    void submit();
    void cancelSearch();
    // Escape anywhere else in the view.
    void exitCommand();

    // Pieces, for the tests and the window.
    Library library() const;
    ClipboardSearchField* searchField() const { return m_search; }
    // The category row shown: the wide one where it fits, else the compact one.
    ClipboardManagerCategories* categories() const;
    bool wideCategories() const;
    CompanionButton* pauseButton() const { return m_pause; }
    ClipboardManagerOptions* options() const { return m_options; }
    CompanionButton* focusButton() const { return m_focusButton; }
    CompanionButton* clearButton() const { return m_clearButton; }
    QLabel* keyHint() const { return m_keyHint; }
    QLabel* newestFirst() const { return m_newestFirst; }
    // Pauses or resumes with the pasteboard of this moment as the baseline.
    void togglePause();
    DeskToolWorkspace* workspace() const { return m_workspace; }
    ClipboardManagerDetail* detail() const { return m_detail; }
    // The cards built, in list order: those near the screen.
    QList<ClipboardManagerCard*> cards() const;
    ClipboardManagerCard* card(const QUuid& id) const;
    QWidget* header() const { return m_header; }
    QWidget* welcome() const { return m_welcome; }
    QLabel* statusLine() const { return m_status; }
    NativeSymbol* statusSymbol() const { return m_statusSymbol; }
    NativeSymbol* emptySymbol() const { return m_emptySymbol; }
    QLabel* emptyTitle() const { return m_emptyTitle; }
    QLabel* emptyLine() const { return m_emptyLine; }
    CompanionButton* showAllButton() const { return m_showAll; }
    QScrollArea* cardScroll() const { return m_scroll; }
    QLabel* hintLine() const { return m_hint; }
    // How many times a clip's text was folded for the search.
    quint64 searchFolds() const { return m_index.folds(); }

    // "No items", "1 item", "6 items".
    static QString itemCountText(qsizetype count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader(QVBoxLayout* root);
    void buildSearch(QVBoxLayout* root);
    void buildWorkspace(QVBoxLayout* root);
    void buildStatus(QVBoxLayout* root);
    void buildWelcome(QVBoxLayout* root);

    QList<QUuid> filteredIDs() const;
    void refilter();
    void itemsChanged();
    void statusChanged();
    void searchFocusChanged(bool focused);
    void refresh();
    void refreshCards();
    int cardsWanted() const;
    void refreshDetail();
    void refreshStatus();
    void refreshEnabled();
    void scrollToHighlight();
    void prepareNextClip();
    void refreshHeader();
    void refreshSearchBox();
    void fitCategories();

    ClipboardManagerService& m_service;
    ClipboardManagerViewEnvironment m_environment;
    std::unique_ptr<ClipboardManagerThumbnailDecoder> m_ownDecoder;
    ClipboardManagerThumbnailDecoder* m_decoder = nullptr;

    QString m_query;
    ClipboardManagerCategory m_category = ClipboardManagerCategory::all;
    std::optional<QUuid> m_selectedID;
    std::optional<QUuid> m_copiedID;
    KeyboardResultSelection<QUuid> m_keyboardSelection;
    bool m_searchFocused = false;

    ClipboardManagerSearchIndex m_index;
    // Folds one clip's search text per turn of the event loop while any is
    // not folded, so the first keystroke does not fold them all at once.
    QTimer* m_prepare = nullptr;
    QList<ClipboardManagerItem> m_filtered;
    QList<QUuid> m_itemIDs;

    QWidget* m_header = nullptr;
    QWidget* m_searchRegion = nullptr;
    ClipboardSearchField* m_search = nullptr;
    ClipboardManagerCategories* m_categories = nullptr;
    ClipboardManagerCategories* m_compactCategories = nullptr;
    QWidget* m_categoryRow = nullptr;
    QLabel* m_newestFirst = nullptr;
    QWidget* m_searchBox = nullptr;
    CompanionButton* m_focusButton = nullptr;
    CompanionButton* m_clearButton = nullptr;
    QLabel* m_keyHint = nullptr;
    CompanionButton* m_pause = nullptr;
    ClipboardManagerOptions* m_options = nullptr;
    DeskToolWorkspace* m_workspace = nullptr;
    QStackedWidget* m_library = nullptr;
    QLabel* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    NativeSymbol* m_emptySymbol = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyLine = nullptr;
    CompanionButton* m_showAll = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_cardColumn = nullptr;
    QHash<QUuid, ClipboardManagerCard*> m_cards;
    QList<QUuid> m_cardOrder;
    QWidget* m_unbuilt = nullptr;
    int m_cardsAskedFor = 0;
    ClipboardManagerDetail* m_detail = nullptr;
    QWidget* m_statusRow = nullptr;
    NativeSymbol* m_statusSymbol = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_welcome = nullptr;
};

} // namespace pierlane
