#pragma once

// The face of the clipboard dock widget: the newest clip (its picture or the
// clipboard symbol, its title) over a one-line count, the whole face one menu
// button. The menu opens the history window, copies one of the twelve newest
// clips back, pauses or resumes the history and clears it after an alert.
// Everything shown is read from the service whenever it publishes; the only
// state of the face is whether the clear alert is up. Pausing, resuming and
// clearing pass the general pasteboard's change count at that moment, so
// what is on the pasteboard then is never captured. Main thread only.

#include "clipboard/ClipboardManagerKind.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QImage>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;

namespace pierlane {

class ClipboardManagerService;
struct ClipboardManagerItem;
class NativeSymbol;

class ClipboardManagerWidget : public QToolButton {
    Q_OBJECT

public:
    // How many of the newest clips the menu offers.
    static constexpr int menuClips = 12;
    static constexpr double spacing = 9;
    static constexpr double lineSpacing = 3;
    static constexpr double pictureSide = 22;
    static constexpr double pictureRadius = 4;
    static constexpr double symbolSize = 18;

    // Shows the clear alert and answers whether the user accepted it; the
    // default is a modal alert. Tests answer without one.
    using Ask = std::function<bool(QWidget* parent)>;

    // The face's second line.
    static QString subtitle(bool enabled, bool paused, qsizetype count);
    // The mark before a clip's title in the menu ("Aa", "[+]", "<>", "[F]").
    static QString kindMark(ClipboardManagerKind kind);
    // A clip's menu entry: its mark, one space and its title, safe as a menu
    // text (an "&" reads literally; tabs and line breaks become spaces).
    static QString menuLabel(const ClipboardManagerItem& item);

    // `service` outlives the face. `decoder`: the application's thumbnail
    // decoder; none: the face decodes on one of its own. `openHistory` opens
    // or raises the history window; `hold` keeps the dock up while the menu
    // or the alert is open (either may be empty).
    ClipboardManagerWidget(ClipboardManagerService& service, WidgetMetrics metrics,
                           ClipboardManagerThumbnailDecoder* decoder, std::function<void()> openHistory,
                           std::function<void(bool)> hold = {}, QWidget* parent = nullptr);
    ~ClipboardManagerWidget() override;

    const WidgetMetrics& metrics() const { return m_metrics; }
    void setEnvironment(const WidgetEnvironment& environment);
    void setAsk(Ask ask) { m_ask = std::move(ask); }

    // What the face shows now.
    QString titleText() const;
    QString subtitleText() const;
    // The newest clip's decoded picture; none while the symbol shows.
    const std::optional<QImage>& picture() const { return m_picture; }
    bool confirmingClear() const { return m_confirmingClear; }

    // The menu as it would open now.
    QMenu* faceMenu();
    // Asks to clear, as "Clear history…" does.
    void requestClear();

signals:
    void pictureChanged();

private:
    void refresh();
    void rebuildMenu();
    void loadPicture();
    void setPicture(std::optional<QImage> picture);
    void setHeld(bool held);

    ClipboardManagerService& m_service;
    WidgetMetrics m_metrics;
    std::unique_ptr<ClipboardManagerThumbnailDecoder> m_ownDecoder;
    ClipboardManagerThumbnailDecoder* m_decoder = nullptr;
    std::function<void()> m_openHistory;
    std::function<void(bool)> m_hold;
    Ask m_ask;
    WidgetEnvironment m_environment;
    bool m_confirmingClear = false;
    bool m_held = false;
    int m_holds = 0;

    QWidget* m_pictureView = nullptr;
    NativeSymbol* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QMenu* m_menu = nullptr;

    QByteArray m_pictureData;
    std::optional<QImage> m_picture;
    ClipboardManagerThumbnailDecoder::Cancellation m_pending;
};

} // namespace pierlane
