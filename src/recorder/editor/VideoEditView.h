#pragma once

// The editor page over the window's editing model: the preview toolbar
// (project menu, undo and redo, the title with its unsaved-edits mark, the
// inspector toggle and the export menu), the workspace area with the
// preview canvas, and the feedback rows of running work and outcomes. Apart
// from whether the inspector is shown it keeps no state: every control calls
// the model, and everything shown is read from the model on each change. The
// last feedback row holds the model's failure or, when that is the newer of
// the two, its project message.

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QUrl;

namespace pierlane {

class RecorderEditorWorkspace;
class SystemAppearance;
class VideoEditModel;
class VideoEditOutcome;

class VideoEditView : public QWidget {
    Q_OBJECT

public:
    // `appearance` gives the controls' Reduce Motion; none: one of the
    // view's own with every setting off.
    explicit VideoEditView(VideoEditModel& model, bool showsAdjustments = false, SystemAppearance* appearance = nullptr,
                           QWidget* parent = nullptr);
    ~VideoEditView() override;

    // The video's box for a preview space of `space`: at least 24 points
    // free left and right and 16 above and below, never under 1 point.
    static QSizeF previewBox(QSizeF space, double aspectRatio);
    // A file's name without its last extension ("take.final.mp4" gives
    // "take.final").
    static QString baseName(const QUrl& url);
    // The toolbar's title: the project's file name without its extension,
    // else the source's, else "Untitled".
    static QString title(const std::optional<QUrl>& projectURL, const std::optional<QUrl>& source);

    bool showsAdjustments() const { return m_showsAdjustments; }
    void setShowsAdjustments(bool shows);

    // The editor workspace, which holds preview() beside the inspector rail
    // (the space bar is its transport bar's).
    QVBoxLayout* workspaceSlot() const { return m_workspaceSlot; }
    RecorderEditorWorkspace* workspace() const { return m_workspace; }
    QWidget* preview() const { return m_preview; }

    void refresh();

signals:
    void showsAdjustmentsChanged(bool shows);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VideoEditModel& m_model;
    std::unique_ptr<SystemAppearance> m_ownAppearance;
    bool m_showsAdjustments = false;
    QToolButton* m_project = nullptr;
    QAbstractButton* m_undo = nullptr;
    QAbstractButton* m_redo = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_unsaved = nullptr;
    QToolButton* m_inspector = nullptr;
    QVBoxLayout* m_workspaceSlot = nullptr;
    RecorderEditorWorkspace* m_workspace = nullptr;
    QWidget* m_preview = nullptr;
    QWidget* m_motionRow = nullptr;
    QWidget* m_exportRow = nullptr;
    QWidget* m_exportedRow = nullptr;
    QLabel* m_exportedText = nullptr;
    QWidget* m_errorRow = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_messageRow = nullptr;
    QLabel* m_messageText = nullptr;
    VideoEditOutcome* m_outcome = nullptr;
};

} // namespace pierlane
