#pragma once

// The project side of the recorder window's capture face, under "Open a
// video…": "Open project…" (also Ctrl+O while the face shows) and "Recover
// last session", the editor's own project actions, so that a project or the
// work a crash left behind can be opened before any video is. Under them,
// the editor's status line: the project message of an open that waits for
// media, of a recovery that found nothing, or the failure of either. Both
// buttons are off while the editor is busy.

#include <QWidget>

class QAction;
class QLabel;

namespace pierlane {

class RecorderCaptureQuietButton;
class SystemAppearance;
class VideoEditModel;
class VideoEditOutcome;

class RecorderProjectActions : public QWidget {
    Q_OBJECT

public:
    static inline const QString openTitle = QStringLiteral("Open project\u2026");
    static inline const QString recoverTitle = QStringLiteral("Recover last session");

    // `editor` and `appearance` outlive the view.
    RecorderProjectActions(VideoEditModel& editor, SystemAppearance& appearance, QWidget* parent = nullptr);
    ~RecorderProjectActions() override;

    RecorderCaptureQuietButton* openButton() const { return m_open; }
    RecorderCaptureQuietButton* recoverButton() const { return m_recover; }
    QAction* openShortcut() const { return m_openKey; }
    QLabel* statusLine() const { return m_status; }

private:
    void refresh();

    VideoEditModel& m_editor;
    RecorderCaptureQuietButton* m_open = nullptr;
    RecorderCaptureQuietButton* m_recover = nullptr;
    QAction* m_openKey = nullptr;
    QLabel* m_status = nullptr;
    VideoEditOutcome* m_outcome = nullptr;
};

} // namespace pierlane
