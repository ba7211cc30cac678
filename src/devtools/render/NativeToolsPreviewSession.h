#pragma once

// The "--preview-native-tools" mode's session: one ordinary window, "PierLane
// · Native Tools Preview", with a fixture notch surface fed with the paused
// sample track, two buttons that open and close it through the notch's own
// frame animation, buttons that open the product's own tool windows and an
// editor demo over synthetic footage, and "Save view bitmaps", which writes
// the tool renders into the mode's folder. Nothing of the live product
// starts: no dock panel, no companion panel, no status item, no capture or
// import on its own. Closing the window ends the session, and with it the
// process.
//
// The editor demo is built once, on the first press of "Editor demo": the
// editor preview fixture writes its sample and loads it, and the window
// "PierLane Editor · Synthetic demo footage" opens over it with an idle
// recording session, the recorder's toolbar and its root view. A press
// while the build runs does nothing; once built, a press brings the same
// window back. A failed build prints "Editor preview failed: " and the
// error's sentence on standard output and the next press tries again.

#include "devtools/fixtures/RecorderPreviewFixture.h"
#include "devtools/render/NativeToolRenders.h"
#include "notch/NotchFrameAnimator.h"
#include "notch/NotchPresentation.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"
#include "recorder/editing/VideoEditModel.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace pierlane {

class DeskTools;
struct DeskToolsAccess;
class DockStore;
class NotchPreferences;
class NowPlayingService;
class RecordingOptions;
class RecorderServices;
class ClipboardManagerService;
class RecordingSession;
class SystemAppearance;
class VideoEditFileDialogPanels;

// What the preview works with, all outliving the session.
struct NativeToolsPreviewServices {
    // Opens the product's Extract Text, Recorder, Local utilities and PDF
    // Workbench windows; none: those buttons open nothing.
    DeskTools* tools = nullptr;
    // What the demo's sample is written with (its encoder) and what its
    // editor loads, plays and exports it with; the reader and the time
    // stretch are required. Without panels the editor's dialogs are the
    // desktop's file dialogs over the demo window.
    VideoEditModel::Services editor;
    // The capture options the demo's recorder views show. Required.
    RecordingOptions* options = nullptr;
    // The demo window's backdrop and Reduce Motion; none: every setting off.
    SystemAppearance* appearance = nullptr;
    // Writes one line on standard output; none: the process's.
    std::function<void(const QString& line)> print;
    // How long the fixture may take.
    RecorderPreviewFixture::Deadlines deadlines;
    // The fixture surface's preview store (it reads and saves no
    // configuration) and the application's notch preferences; none: the
    // session's own.
    DockStore* store = nullptr;
    NotchPreferences* notchPreferences = nullptr;
    // Where the fixture surface opens the tool windows (the script editor,
    // the recorder, the clipboard history); none: it opens nothing.
    DeskToolsAccess* deskTools = nullptr;
    // The recording the fixture surface shows (the tool windows' own);
    // none: one of the session's own over the store's defaults.
    RecorderServices* recorder = nullptr;
    // The clipboard history the fixture surface's clipboard tab shows (the
    // application's); none: an inert one of the session's own.
    ClipboardManagerService* clipboard = nullptr;
    // What the fixture surface shows playing (the sample track goes in);
    // none: an idle one of the session's own.
    NowPlayingService* nowPlaying = nullptr;
    // What "Save view bitmaps" draws with.
    NativeToolRenderServices renders;
};

class NativeToolsPreviewSession : public QObject {
    Q_OBJECT

public:
    static inline const QString windowTitle = QStringLiteral("PierLane \u00b7 Native Tools Preview");
    static constexpr QSize windowSize{760, 540};
    static inline const QString editorWindowTitle = QStringLiteral("PierLane Editor \u00b7 Synthetic demo footage");
    static constexpr QSize editorWindowSize{1080, 720};
    static inline const QString editorFailurePrefix = QStringLiteral("Editor preview failed: ");
    // The preview screen: the synthetic screen with its horizontal centre at
    // x 0 and its top at the companion area's top edge, so a frame resolved
    // for it hangs from that edge, centred.
    static constexpr QRectF previewScreen{-756, 0, 1512, 982};

    // `directory`: the mode's folder, for the view bitmaps. Shows nothing.
    NativeToolsPreviewSession(QUrl directory, NativeToolsPreviewServices services, QObject* parent = nullptr);
    ~NativeToolsPreviewSession() override;

    // Launching has finished: shows the window and brings it forward.
    void applicationDidFinishLaunching();
    // Builds and shows the preview window (once; later calls bring it back).
    void show();
    // Shows the editor demo window, building it on first use.
    void showEditor();
    // Animates the fixture surface open (true) or closed (false): the
    // content shows at once on opening and goes when a closing ends.
    void setExpanded(bool expanded);
    // "Save view bitmaps": the tool renders into the mode's folder; the
    // window stays open. Answers whether every picture was written.
    bool saveBitmaps();

    const QUrl& directory() const { return m_directory; }
    QWidget* window() const { return m_window; }
    QWidget* editorWindow() const { return m_editorWindow; }
    DockStore& store() const { return *m_store; }
    NowPlayingService& nowPlaying() const { return *m_services.nowPlaying; }
    NotchPresentation& presentation() { return m_presentation; }
    NotchFrameAnimator& animator() { return m_animator; }
    // Whether the editor demo is being built.
    bool isBuildingEditor() const { return bool(m_fixtureTask); }
    // The demo's editor and its recording session once built.
    VideoEditModel* editor() const { return m_editor.get(); }
    RecordingSession* editorSession() const { return m_editorSession.get(); }

signals:
    // The preview window closed: the application ends.
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowWillClose();
    void editorBuilt(std::unique_ptr<VideoEditModel> editor, const QString& error);
    void buildEditorWindow(std::unique_ptr<VideoEditModel> editor);

    QUrl m_directory;
    NativeToolsPreviewServices m_services;
    std::unique_ptr<DockStore> m_ownStore;
    DockStore* m_store = nullptr;
    std::unique_ptr<RecorderServices> m_ownRecorder;
    std::unique_ptr<ClipboardManagerService> m_ownClipboard;
    std::unique_ptr<NowPlayingService> m_ownNowPlaying;
    std::unique_ptr<NotchPreferences> m_ownPreferences;
    MemoryUserDefaults m_ownDefaults;
    OverlayPrivacyController m_privacy{m_ownDefaults};
    NotchPresentation m_presentation;
    NotchFrameAnimator m_animator;
    std::unique_ptr<SystemAppearance> m_ownAppearance;
    std::unique_ptr<SystemAppearance> m_editorAppearance;
    std::unique_ptr<VideoEditFileDialogPanels> m_editorPanels;
    QPointer<QWidget> m_window;
    // The demo, in the order it is built; the window goes first.
    std::unique_ptr<RecorderPreviewFixture> m_fixtureTask;
    std::unique_ptr<RecordingSession> m_editorSession;
    std::unique_ptr<VideoEditModel> m_editor;
    QPointer<QWidget> m_editorWindow;
};

} // namespace pierlane
