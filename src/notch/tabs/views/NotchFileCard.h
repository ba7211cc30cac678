#pragma once

// One shelf file in the Files tab's row: its preview with a selection badge,
// its name below, a hover highlight, a context menu with the file's actions
// and the usual file commands, and dragging of the original file into other
// programs. The card owns nothing of the shelf: the tab gives it the file,
// whether it is selected and what to call. Main thread only.

#include "foundation/Animation.h"
#include "notch/tabs/NotchFileAction.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QDrag;
class QLabel;
class QMenu;
class QMimeData;

namespace pierlane {

class FileReveal;
class SystemAppearance;
class NotchFileThumbnailDecoder;
class NotchFileThumbnailView;
class NotchPressButton;

class NotchFileCard : public QWidget {
    Q_OBJECT

public:
    // Measures in points.
    static constexpr int contentWidth = 82;
    static constexpr int thumbnailHeight = 64;
    static constexpr int padding = 3;
    static constexpr int nameSpacing = 5;
    static constexpr int nameHeight = 14;
    static constexpr int badgeSide = 22;
    static constexpr double dragDistance = 5;

    struct Actions {
        std::function<void()> open;
        std::function<void()> toggleSelection;
        std::function<void()> remove;
        std::function<void(const NotchFileAction&)> perform;
    };
    struct Environment {
        NotchFileThumbnailDecoder* decoder = nullptr;
        FileReveal* reveal = nullptr;
        // Increase Contrast and Reduce Motion for the card's controls; none
        // leaves them off.
        SystemAppearance* appearance = nullptr;
        // What this computer reads and writes now, asked whenever the menu
        // is built.
        std::function<QList<FileConversionCapability>()> capabilities;
        bool live = true;
        bool reduceMotion = false;
        bool increasedContrast = false;
    };
    // Runs a prepared drag with the actions it offers; the default runs Qt's
    // drag loop. Tests run it without a loop.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions offered, Qt::DropAction preferred)>;

    NotchFileCard(const QUrl& url, bool selected, Actions actions, Environment environment,
                  QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool hovered() const { return m_hovered; }
    // The hover highlight eases in and out; under Reduce Motion it comes and
    // goes at once and the card is not lifted.
    static EaseOut hoverEase() { return EaseOut{0.14}; }
    // As drawn now: the highlight's opacity (white at 5.5 % when fully
    // hovered), how many points the card is lifted, and the motion between.
    double currentHighlight() const;
    double currentLift() const;
    Animator& hoverMotion() { return m_hover; }
    void setDragRunner(DragRunner runner) { m_runDrag = std::move(runner); }

    QWidget* thumbnailButton() const { return m_thumbnailButton; }
    NotchPressButton* badge() const { return m_badge; }
    NotchFileThumbnailView* thumbnail() const { return m_thumbnail; }
    // The thumbnail's border: its colour and width by selection and contrast.
    static QColor borderColour(bool selected, bool increasedContrast);
    static double borderWidth(bool selected) { return selected ? 1.5 : 1; }

    // The context menu as built now, owned by the caller.
    QMenu* buildMenu(QWidget* parent);
    // What a drag of the file carries: the original's URL, nothing else.
    static QMimeData* dragData(const QUrl& url);
    // What "Copy original file" puts on the clipboard: the file's URL, also
    // in the form file managers paste as a copy.
    static QMimeData* copyData(const QUrl& url);
    // Carries the original out, copying only; the drag stays alive after
    // the loop until the program it was dropped on has read the data.
    void startDrag();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class NotchFileCardThumbnailButton;
    void layoutParts();
    void syncSelection();
    void followHover();
    bool reduceMotion() const;
    void paintBadge(QPainter& painter, const QRectF& rect) const;
    QPixmap dragImage() const;

    QUrl m_url;
    bool m_selected;
    Actions m_actions;
    Environment m_environment;
    bool m_hovered = false;
    Animator m_hover{0, this};
    DragRunner m_runDrag;
    QWidget* m_thumbnailButton = nullptr;
    NotchFileThumbnailView* m_thumbnail = nullptr;
    NotchPressButton* m_badge = nullptr;
    QLabel* m_name = nullptr;
};

} // namespace pierlane
