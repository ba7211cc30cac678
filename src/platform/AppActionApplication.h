#pragma once

// A running application as the dock reads and acts on it. The platform's
// running applications adopt this interface; anything else may stand in for
// them (the running-apps service takes its list of applications through an
// injected function).

#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

class AppActionApplication {
public:
    virtual ~AppActionApplication() = default;

    virtual qint32 processIdentifier() const = 0;
    // The file URL of the application's desktop entry, when known.
    virtual std::optional<QUrl> bundleURL() const = 0;
    // The application's desktop-file ID, when known.
    virtual std::optional<QString> bundleIdentifier() const = 0;
    // The process has ended.
    virtual bool isTerminated() const = 0;
    virtual bool isHidden() const = 0;

    // Asks the application to hide; true when the request was delivered.
    virtual bool hide() = 0;
    // Asks the application to unhide; true when the request was delivered.
    virtual bool unhide() = 0;
    // Asks the application to quit in the normal way; it may ask the user
    // about unsaved work or refuse. True when the request was delivered.
    virtual bool terminate() = 0;
    // Ends the application at once; true when the request was delivered.
    virtual bool forceTerminate() = 0;
};

} // namespace pierlane
