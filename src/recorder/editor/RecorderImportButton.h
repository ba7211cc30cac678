#pragma once

// "Open a video…" under the capture controls: a window-modal open panel for
// one video file (every video type the MIME database knows), whose choice
// is loaded into the editor once the editor has asked about unsaved edits
// of the recording open now. Disabled while the editor is busy. The editor
// reports a file that fails to load. A recorder project chosen here (typed
// into the panel, or shown with every file) opens as a project, as "Open
// project…" opens it; a project file that cannot be read shows why in the
// line under the button, until the next choice.

#include <QWidget>

#include <optional>

class QLabel;
class QUrl;

namespace pierlane {

class RecorderCaptureQuietButton;
class SystemAppearance;
class VideoEditModel;
class VideoEditPanels;

class RecorderImportButton : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Open a video\u2026");
    // The panel's types: the whole video family.
    static inline const QString movieTypes = QStringLiteral("video/*");

    // `panels`: the window's panels; none: a click chooses nothing, as a
    // cancelled panel. All three outlive the button.
    RecorderImportButton(VideoEditModel& editor, VideoEditPanels* panels, SystemAppearance& appearance,
                         QWidget* parent = nullptr);
    ~RecorderImportButton() override;

    RecorderCaptureQuietButton* button() const { return m_button; }
    // The open panel is showing.
    bool choosingFile() const { return m_choosingFile; }
    // Why the last chosen project could not be read; hidden when empty.
    QLabel* errorLine() const { return m_error; }

private:
    void choose();
    void chosen(const std::optional<QUrl>& file);
    void openProject(const QUrl& file);
    void refresh();

    VideoEditModel& m_editor;
    VideoEditPanels* m_panels = nullptr;
    RecorderCaptureQuietButton* m_button = nullptr;
    QLabel* m_error = nullptr;
    bool m_choosingFile = false;
};

} // namespace pierlane
