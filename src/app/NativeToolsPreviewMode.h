#pragma once

// The "--preview-native-tools" mode: the developer harness's tools preview
// window over the product's own tool windows, which this process builds
// over the session's backends as the shell does, with a preview store and
// nothing of the live product (no dock panel, no companion panel, no status
// item, no clipboard history, no capture or import on its own).

#include "app/ApplicationRoot.h"
#include "devtools/render/NativeToolsPreviewSession.h"
#include "dock/model/DeskTools.h"
#include "widgets/SettingsPageRegistry.h"

#include <QUrl>

#include <memory>

namespace pierlane {

class DeskToolsHost;
class DockStore;
class RecorderServices;

// What the mode and the render modes work over: the root over `backends`, a
// preview store over the root, the desk tools' host over both and the
// features' settings pages. Call with the application object made.
class NativeToolsPreviewRoot {
public:
    explicit NativeToolsPreviewRoot(ApplicationRoot::Backends backends);
    ~NativeToolsPreviewRoot();
    NativeToolsPreviewRoot(const NativeToolsPreviewRoot&) = delete;
    NativeToolsPreviewRoot& operator=(const NativeToolsPreviewRoot&) = delete;

    ApplicationRoot& root() { return m_root; }
    DockStore& store() const { return *m_store; }
    RecorderServices& recorder() const { return *m_recorder; }
    DeskToolsHost& tools() const { return *m_tools; }
    // Where the preview's views find the host while it lives.
    const DeskToolsAccess& deskTools() const { return m_deskTools; }
    // What the preview window is built over.
    NativeToolsPreviewServices services();
    // What the tool renders draw with: the stores' environment, the
    // application's settings pages and preferences.
    NativeToolRenderServices renderServices();

private:
    ApplicationRoot m_root;
    SettingsPageRegistry m_pages;
    std::unique_ptr<DockStore> m_store;
    std::unique_ptr<RecorderServices> m_recorder;
    std::unique_ptr<DeskToolsHost> m_tools;
    DeskToolsAccess m_deskTools;
};

// Runs until the preview window closes; answers the exit status.
int nativeToolsPreviewMode(int argc, char* argv[], const QUrl& directory);

} // namespace pierlane
