#pragma once

// The face of the recent-downloads widget: the newest file's name over the
// service's status, with the download glyph. A click opens a menu of the
// recent files (each with open, reveal and copy path) and the folder actions.
// The face holds no state of its own; it redraws whenever the service
// publishes.
//
// A file that could run when opened (an executable, a script, a desktop
// entry) is never opened from here: "Open" reveals it in the file manager
// instead, so that a download cannot start itself with one click.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/utility/DownloadsService.h"

#include <QAbstractButton>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace pierlane {

class FileReveal;

class DownloadsWidget : public QAbstractButton {
    Q_OBJECT
public:
    // What the menu's actions reach outside the service; each left empty
    // uses the desktop's own.
    struct Actions {
        std::function<bool(const QUrl&)> openUrl; // absent: the desktop's URL opener
        FileReveal* reveal = nullptr;              // absent: nothing is shown
        // Replaces the clipboard's content with `text` as plain text; absent:
        // the system clipboard.
        std::function<void(const QString& text)> copyText;
    };

    static inline const QString symbolName = QStringLiteral("arrow.down.to.line");
    static inline const QString chevronName = QStringLiteral("chevron.up");
    static inline const QString fallbackTitle = QStringLiteral("Downloads");
    static inline const QString tooltipText = QStringLiteral("Recent downloads");
    static constexpr double glyphSize = 19;
    static constexpr double chevronSize = 8;
    static constexpr double spacing = 9;
    static constexpr double lineSpacing = 3;

    DownloadsWidget(DownloadsService& service, WidgetMetrics metrics, QWidget* parent = nullptr);
    ~DownloadsWidget() override;

    DownloadsService& service() const { return *m_service; }
    const WidgetMetrics& metrics() const { return m_metrics; }
    void setActions(Actions actions) { m_actions = std::move(actions); }

    // The dock's light or dark surface decides the text and chevron colours.
    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    // The first line: the newest file's name, or "Downloads".
    QString titleText() const;
    // The second line: the service's status.
    QString statusText() const;
    QFont titleFont() const;
    QFont captionFont() const;

    // The menu as a click would show it now.
    std::unique_ptr<QMenu> makeMenu();
    // The menu shown by the last click while it is open.
    QMenu* shownMenu() const { return m_shownMenu; }

    // The menu's "Open": the file with its default application, unless it
    // could run, in which case it is revealed.
    void openFile(const QString& path);
    void revealFile(const QString& path);
    void copyPath(const QString& path);
    void openFolder(const QString& path);

    // Whether `path` is a plain document that may be handed to its default
    // application: a regular file with no execute permission that is no
    // program, script or desktop entry by name or by content.
    static bool opensDirectly(const QString& path);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMenu();
    void syncAccessibility();

    QPointer<DownloadsService> m_service;
    WidgetMetrics m_metrics;
    Actions m_actions;
    WidgetEnvironment m_environment;
    QPointer<QMenu> m_shownMenu;
};

} // namespace pierlane
