#pragma once

// The preview window's root view: the title with its subtitle, the companion
// row, the companion area, the note on what this preview leaves off, the
// tool buttons and the closing note, top to bottom on the window's dark
// background. The companion area holds a notch surface over the fixture's
// store and presentation, hanging from the area's top edge, centred, at the
// size the presentation holds; "Expand companion" is enabled while the
// presentation is at rest and "Collapse companion" while it is open.

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace pierlane {

class DeskTools;
struct DeskToolsAccess;
class DockStore;
class NotchPreferences;
class NowPlayingService;
class NotchPresentation;
class NotchSurface;
class OverlayPrivacyController;
class RecorderServices;
class ClipboardManagerService;
class SystemAppearance;

class NativeToolsPreviewView : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Native tools preview");
    static inline const QString subtitle =
        QStringLiteral("Development process \u00b7 No live dock services \u00b7 No automatic captures or imports");
    static inline const QString navigationNote = QStringLiteral(
        "Navigation works here. Capture, permissions and script editing stay off in this isolated preview.");
    static inline const QString closingNote = QStringLiteral(
        "Bitmaps are native view renders\u2014not desktop captures. Closing this preview exits this development "
        "process.");
    static inline const QString expandLabel = QStringLiteral("Expand companion");
    static inline const QString collapseLabel = QStringLiteral("Collapse companion");
    static inline const QString saveLabel = QStringLiteral("Save view bitmaps");
    static inline const QString extractTextLabel = QStringLiteral("Extract Text");
    static inline const QString recorderLabel = QStringLiteral("Recorder");
    static inline const QString editorDemoLabel = QStringLiteral("Editor demo");
    static inline const QString localUtilitiesLabel = QStringLiteral("Local utilities");
    static inline const QString pdfWorkbenchLabel = QStringLiteral("PDF Workbench");
    static inline const QString scriptEditorLabel = QStringLiteral("Script editor");
    static inline const QString scriptEditorHelp = QStringLiteral(
        "Disabled in preview to avoid the shared script preferences. Save bitmaps includes an isolated sample.");
    // The companion area's fixed height: a surface computed against the
    // preview's synthetic screen hangs from its top edge.
    static constexpr int companionHeight = 266;
    static constexpr int inset = 20;
    static constexpr int rowSpacing = 12;

    // What the view draws and does. The surface's objects outlive the view.
    struct Companion {
        DockStore* store = nullptr;
        DeskToolsAccess* deskTools = nullptr; // none: the surface opens no tool window
        RecorderServices* recorder = nullptr;
        ClipboardManagerService* clipboard = nullptr;
        NowPlayingService* nowPlaying = nullptr; // none: nothing plays
        NotchPresentation* presentation = nullptr;
        NotchPreferences* preferences = nullptr;
        OverlayPrivacyController* privacy = nullptr;
        SystemAppearance* appearance = nullptr;
        // Expand (true) or collapse (false) the surface; also the surface's
        // own expand and collapse.
        std::function<void(bool expanded)> setExpanded;
        // "Save view bitmaps".
        std::function<void()> render;
    };

    // `tools` opens the product's tool windows and outlives the view (none:
    // the four tool buttons open nothing); `openEditor` is "Editor demo".
    NativeToolsPreviewView(DeskTools* tools, std::function<void()> openEditor, Companion companion,
                           QWidget* parent = nullptr);

    // The button labelled `label`, if there is one.
    QPushButton* button(const QString& label) const;
    // The companion area (row 3) and the surface in it.
    QWidget* companionArea() const { return m_companion; }
    NotchSurface* surface() const { return m_surface; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* addButton(QWidget* row, const QString& label, std::function<void()> action);
    // Follows the presentation: the surface's size and place, the two
    // companion buttons' states.
    void follow();

    NotchPresentation* m_presentation = nullptr;
    QWidget* m_companion = nullptr;
    NotchSurface* m_surface = nullptr;
    QPushButton* m_expand = nullptr;
    QPushButton* m_collapse = nullptr;
};

} // namespace pierlane
