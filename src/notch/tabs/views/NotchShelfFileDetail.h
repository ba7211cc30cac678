#pragma once

// The detail of one shelf file in the Files tab: its preview and name, a
// menu with the two commands on the original (copy it, show it in its
// folder), and a row of one-tap actions that make a converted copy or hand
// the file to a desk tool, in the order the file offers them. It keeps no
// state of its own and never changes the shelf: an action is handed to the
// tab's handler. Main thread only.

#include "notch/tabs/NotchFileAction.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QMenu;

namespace pierlane {

class FileReveal;
class NotchFileThumbnailDecoder;
class NotchPressButton;
class SystemAppearance;

class NotchShelfFileDetail : public QWidget {
    Q_OBJECT

public:
    struct Environment {
        NotchFileThumbnailDecoder* decoder = nullptr;
        FileReveal* reveal = nullptr;
        std::function<QList<FileConversionCapability>()> capabilities;
        bool live = true;
        // Increase Contrast and Reduce Motion for the buttons; none leaves
        // them off.
        SystemAppearance* appearance = nullptr;
    };

    NotchShelfFileDetail(const QUrl& url, std::function<void(const NotchFileAction&)> perform,
                         Environment environment, QWidget* parent = nullptr);

    const QUrl& url() const { return m_url; }
    // The action buttons in their order.
    const QList<NotchPressButton*>& actionButtons() const { return m_buttons; }
    // The file menu's button and its menu.
    NotchPressButton* fileMenuButton() const { return m_menu; }
    QMenu* fileMenu() const { return m_fileMenu; }

    // The short caption of an action's button ("JPEG 2000", "Word outline").
    static QString shelfTitle(const NotchFileAction& action);
    // The symbol in front of it.
    static QString shelfSymbol(const NotchFileAction& action);

private:
    QUrl m_url;
    QList<NotchPressButton*> m_buttons;
    NotchPressButton* m_menu = nullptr;
    QMenu* m_fileMenu = nullptr;
};

} // namespace pierlane
