#pragma once

// The clipboard preview mode: "<program> --preview-clipboard [options]" shows
// the clipboard windows over a synthetic history in an application run of its
// own, instead of the ordinary start.

#include "clipboard/preview/ClipboardManagerPreviewSession.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pierlane {

class SystemAppearance;

// One launcher per command line: it holds the session while the mode runs
// and the status the run ended with.
class ClipboardManagerPreviewLauncher {
public:

    inline static const QString flag = QStringLiteral("--preview-clipboard");
    inline static const QString usage =
        QStringLiteral("Usage: PierLane --preview-clipboard [--dark|--light] [--narrow] [--empty|--welcome]");

    // Makes the session's appearance (the settings portal's) once the
    // application object exists; the shell chooses it.
    using AppearanceMaker = std::function<std::unique_ptr<SystemAppearance>()>;
    // Makes the synthetic history the windows show, once the application
    // object exists; the shell hands the harness's sample.
    using SampleMaker = std::function<QList<ClipboardManagerItem>()>;

    // `arguments`: the whole command line, the program first. False when the
    // mode was not asked for (the flag is not the second argument). True once
    // the mode ran to its end, or after the usage line was printed on
    // standard output for an unknown option (no window opens then).
    bool runIfRequested(const QStringList& arguments, const AppearanceMaker& sessionAppearance,
                        const SampleMaker& sample);

    // The exit status of the last request: 0 after a run, 2 after the usage
    // line, so a mistyped option never looks like a success to a script.
    int status() const { return m_status; }

    // The running session; none outside a run.
    ClipboardManagerPreviewSession* session() const { return m_session.get(); }

private:
    std::unique_ptr<ClipboardManagerPreviewSession> m_session;
    int m_status = 0;
};

} // namespace pierlane
