#pragma once

// The area below the open notch's header: the view of the current tab, inset
// in the expanded surface. It keeps the store's two service demands of the
// notch in step with what is shown (the calendar for the agenda, the usage
// and agent services for the usage tab) and pauses the script reader when
// the tab changes or the content goes away. A tab whose view is not part of
// the application yet (files, the script reader) shows one centred line
// saying so.

#include "widgets/WidgetServices.h"
#include "dock/model/NotchActivity.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace pierlane {

class DockStore;
class NotchPreferences;
class RecorderServices;
class ClipboardManagerService;
class ScriptModelStore;
class TeleprompterModel;

class NotchContentView : public QWidget {
    Q_OBJECT

public:
    // Insets of the tab inside the content area.
    static constexpr int insetLeft = 24;
    static constexpr int insetRight = 24;
    static constexpr int insetTop = 12;
    static constexpr int insetBottom = 20;

    // `live` is false in previews and offscreen renders. Construction is the
    // view appearing: the demands are synchronised at once. The recording
    // and camera tabs work over `recorder`, the clipboard tab over
    // `clipboard`; `teleprompter` is the application's script reader (none:
    // the script tab has no reader to show); `scriptModels` the voice model
    // store its tab shows (none: the tab keeps a store of its own).
    NotchContentView(DockStore& store, RecorderServices& recorder, ClipboardManagerService& clipboard,
                     NotchPreferences& preferences, NotchActivity activity, std::function<void(NotchActivity)> select,
                     std::function<void()> collapse, bool live, TeleprompterModel* teleprompter,
                     ScriptModelStore* scriptModels, WidgetServices services, QWidget* parent = nullptr);
    // The view disappearing: clears the demands it holds and pauses the
    // script reader (not for a preview store).
    ~NotchContentView() override;

    NotchActivity activity() const { return m_activity; }
    // A new tab replaces the shown one, re-synchronises the demands and
    // pauses the script reader (not for a preview store).
    void setActivity(NotchActivity activity);
    bool live() const { return m_live; }
    void setLive(bool live);

    // The text a tab without its own view shows, or the preview script
    // tab's line; empty when the tab has a view of its own.
    static QString placeholderText(NotchActivity activity, bool previewStore);
    // The tab view now shown.
    QWidget* tabView() const { return m_tab; }

    // Hands the keyboard to the notch's window while a tab's text field asks
    // for it; none: Qt activates the window.
    std::function<void(QWidget* window)> takeKeyboard;
    // Turns presentation mode on, from the script tab's privacy panel.
    std::function<void()> hideOverlays;

    // The lyrics action of the music tab: the dock takes over the music
    // presentation; when it did, the notch collapses.
    void showLyrics();
    // The detach action of the music tab: while live and not a preview store,
    // asks the notch controller to tear the player off into its own panel.
    void detachMusic();
    // Presentation mode switched; the mirror turns its camera off for it.
    void presentationModeChanged(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncDemand();
    void buildTab();
    // The clipboard tab over the store's history.
    QWidget* buildClipboard();
    // The events, mirror, agents, home, recording and focus tabs; none for
    // the others.
    QWidget* buildOwnTab();
    // The script reader's tab over the reader it was handed.
    QWidget* buildScript();
    // What the music tab is told of its host.
    WidgetEnvironment musicEnvironment() const;

    DockStore& m_store;
    RecorderServices& m_recorder;
    ClipboardManagerService& m_clipboard;
    NotchPreferences& m_preferences;
    NotchActivity m_activity;
    std::function<void(NotchActivity)> m_select;
    std::function<void()> m_collapse;
    bool m_live = false;
    TeleprompterModel* m_teleprompter = nullptr;
    ScriptModelStore* m_scriptModels = nullptr;
    // The other areas' services the tabs show.
    WidgetServices m_services;
    QPointer<QWidget> m_tab;
    // The voice models the script tab shows when the store names none.
    std::unique_ptr<ScriptModelStore> m_ownScriptModels;
};

} // namespace pierlane
