#pragma once

// The Local utilities window: one window and one model for the life of the
// process. Closing the window hides it and cancels the model's work; the
// next show() brings back the same window with the same inputs.

#include <QObject>

#include <memory>

class QWidget;

namespace pierlane {

class LocalUtilityModel;
class LocalUtilityView;
class MessageDigests;
class Pasteboard;
class SystemAppearance;
class WindowActivation;

class LocalUtilityWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr int initialWidth = 900;
    static constexpr int initialHeight = 620;
    static constexpr int minimumWidth = 500;
    static constexpr int minimumHeight = 460;

    // `appearance`, `pasteboard` (the session's CLIPBOARD) and `digests`
    // (what the checksum hashes with) outlive the controller; without them
    // the window follows a default appearance, copies into a clipboard of
    // this process only and hashes with Qt's own digests. `activation`
    // (outliving it too) brings the window back to the user on every show();
    // without it only Qt's own requests are made.
    explicit LocalUtilityWindowController(SystemAppearance* appearance = nullptr, Pasteboard* pasteboard = nullptr,
        MessageDigests* digests = nullptr, WindowActivation* activation = nullptr, QObject* parent = nullptr);
    ~LocalUtilityWindowController() override;

    // Shows the window, creating it on the first call, and brings it to the front.
    void show();

    LocalUtilityModel& model() const { return *m_model; }
    // The window once shown; none before.
    QWidget* window() const { return m_window.get(); }
    LocalUtilityView* view() const { return m_view; }

private:
    class Panels;
    class Window;
    void windowWillClose();

    std::unique_ptr<SystemAppearance> m_ownAppearance;
    std::unique_ptr<Pasteboard> m_ownPasteboard;
    SystemAppearance* m_appearance;
    Pasteboard* m_pasteboard;
    WindowActivation* m_activation;
    std::unique_ptr<LocalUtilityModel> m_model;
    std::unique_ptr<Panels> m_panels;
    std::unique_ptr<QWidget> m_window;
    LocalUtilityView* m_view = nullptr;
};

} // namespace pierlane
