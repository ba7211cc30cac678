#pragma once

// The notch's clipboard tab. The full tab (search, cards, detail) is not
// built yet: this one says so on one centred line, in the notch's light text,
// and shows how many items the service holds; it takes no clicks of its own.

#include "clipboard/ClipboardManagerService.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace pierlane {

class NotchClipboardContent : public QWidget {
    Q_OBJECT

public:
    // Opens another notch tab, named by its raw value (the tab type belongs
    // to a layer above this one).
    using Navigate = std::function<void(const QString& tab)>;

    // `navigate` may be empty; `collapse` closes the notch pane and
    // `openLibrary` opens the full history window.
    NotchClipboardContent(ClipboardManagerService& service, bool preview, Navigate navigate,
                          std::function<void()> collapse, std::function<void()> openLibrary,
                          QWidget* parent = nullptr);

    ClipboardManagerService& service() const { return m_service; }
    bool preview() const { return m_preview; }
    const Navigate& navigate() const { return m_navigate; }
    const std::function<void()>& collapse() const { return m_collapse; }
    const std::function<void()>& openLibrary() const { return m_openLibrary; }

    // Whether the tab is shown live (false for previews, renders and hidden
    // surfaces); true unless the container says otherwise.
    bool live() const { return m_live; }
    void setLive(bool live) { m_live = live; }

private:
    void showCount();

    ClipboardManagerService& m_service;
    bool m_preview;
    Navigate m_navigate;
    std::function<void()> m_collapse;
    std::function<void()> m_openLibrary;
    bool m_live = true;
    QLabel* m_count = nullptr;
};

} // namespace pierlane
