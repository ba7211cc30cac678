#pragma once

// The save panel an export asks for a place with: shown without blocking,
// it answers the chosen file or nothing when the user cancelled. The views
// provide the real one; tests their own.

#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

class FeedbackSavePanel {
public:
    virtual ~FeedbackSavePanel() = default;

    using Done = std::function<void(std::optional<QString> path)>;
    // Shows the panel titled `title` proposing `name`, for plain text, with
    // folder creation allowed; `done` runs once on the main thread.
    virtual void begin(const QString& title, const QString& name, Done done) = 0;
    // Closes a panel on screen as cancelled (its `done` gets nothing).
    virtual void cancel() = 0;
};

} // namespace pierlane
