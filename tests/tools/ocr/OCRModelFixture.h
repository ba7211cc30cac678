/*
 * Lets a test drive an OCRModel step by step without real recognition, file dialogs or screen
 * capture. The fixture builds the model over callbacks that store what they are given, and the
 * test later answers through the stored callbacks, such as a request's deliver or a panel's
 * chosen. Since the model may finish its work through the event loop, tests call settle() or
 * waitUntil() between an action and its check. The switches in the fixture are read when a
 * callback runs, so a test can change them after construction.
 */
#pragma once

// The text-recognition model over in-memory stand-ins that the test answers:
// the recognisers record each request, the panels each shown panel, the
// writer each write; the clipboard is in memory and the screen access
// allowed unless a test says otherwise.

#include "tools/ocr/OCRModel.h"

#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/memory/MemoryPasteboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pierlane::ocrtest {

inline const QString idleMessage = QStringLiteral("Choose or drop an image to extract its text.");
inline const QString cancelledMessage = QString::fromUtf8("Cancelled. Choose an image when you\u2019re ready.");

// Handling one event can post another, so the queue is run several times. It does not wait for
// timers or other threads; use waitUntil() for those.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Keeps handling events until the condition holds or ten seconds have passed. The condition is
// tested once more at the end, so one that comes true in the last pass still counts, and false
// means a timeout.
inline bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// One request an operation received, for the test to answer.
struct Request {
    // The filled fields tell which recogniser was called: a file request has a url, a display
    // request a display, and a region request neither.
    QUrl url;
    std::optional<OCRDisplayTarget> display;
    OCRModel::Progress progress;
    OCRModel::Cancellation cancellation;
    OCRModel::Deliver deliver;
};

// The open and save panels, answered by the test.
class Panels : public OCRFilePanels {
public:
    // The record of one panel, shared by the list and the handle that the model owns. The test
    // answers by calling `chosen`, with std::nullopt for a dismissed panel.
    struct Shown {
        QString title;
        QString proposedName;
        Chosen chosen;
        bool closed = false;
    };

    std::unique_ptr<OCRFilePanel> chooseImage(const QString& title, Chosen chosen) override
    {
        return show(title, {}, std::move(chosen));
    }
    std::unique_ptr<OCRFilePanel> chooseSaveDestination(const QString& title, const QString& proposedName,
                                                        Chosen chosen) override
    {
        return show(title, proposedName, std::move(chosen));
    }

    // Null when no panel has been shown yet.
    std::shared_ptr<Shown> last() const { return shown.isEmpty() ? nullptr : shown.last(); }
    // Entries stay here after the model drops its handle, so a test can still check `closed` or
    // answer late.
    QList<std::shared_ptr<Shown>> shown;

private:
    class Handle : public OCRFilePanel {
    public:
        explicit Handle(std::shared_ptr<Shown> shown)
            : m_shown(std::move(shown))
        {
        }
        // The flag is set before the answer, so code run by the callback already sees the panel as
        // closed. Destroying the handle without calling this neither marks the panel nor answers
        // it. If the callback destroys the handle, the entry lives on through the list in Panels.
        void close() override
        {
            m_shown->closed = true;
            // A closed panel still answers, as a real one does.
            m_shown->chosen(std::nullopt);
        }

    private:
        std::shared_ptr<Shown> m_shown;
    };

    std::unique_ptr<OCRFilePanel> show(const QString& title, const QString& proposedName, Chosen chosen)
    {
        auto entry = std::make_shared<Shown>(Shown{title, proposedName, std::move(chosen)});
        shown.append(entry);
        return std::make_unique<Handle>(entry);
    }
};

// The order of the members matters: the permission is built from the handoff and notifications
// above it, and the model, declared last, is destroyed before the permission, pasteboard and
// panels it was given. The callbacks capture `this`, so a fixture has to stay where it was built.
struct Fixture {
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    bool preflight = true;
    ScreenCapturePermission permission{
        handoff, notifications, [this](std::function<void(bool)> answer) { answer(preflight); },
        [](std::function<void(std::optional<ScreenCaptureError>)> done) {
            // Asking for access through this callback fails at once with an error, whatever
            // `preflight` says.
            done(ScreenCaptureError{ScreenCaptureError::streamErrorDomain, -3801});
        }};
    MemoryPasteboard pasteboard;
    Panels panels;
    QList<Request> requests;
    // How many times the recogniser was asked to get ready.
    int preparations = 0;
    bool presentation = false;
    // The shortcut captures' access answer; nothing means "go ahead".
    std::optional<OCROutcome<bool>> access;
    QList<QByteArray> written;
    // The completion of the latest stored write. The model sees that write as unfinished until the
    // test calls this with true or false, and a further write replaces it.
    std::function<void(bool)> pendingWrite;
    bool writeSucceeds = true;
    // When set, writes go to real files through the model's own writer, and `written` and
    // `pendingWrite` stay untouched.
    bool realWriter = false;

    std::unique_ptr<OCRModel> model;

    Fixture()
    {
        OCRModel::Operations operations;
        operations.recognizer = [this](const QUrl& url, OCRModel::Progress progress,
                                       OCRModel::Cancellation cancellation, OCRModel::Deliver deliver) {
            requests.append({url, std::nullopt, std::move(progress), std::move(cancellation), std::move(deliver)});
        };
        operations.displayRecognizer = [this](const OCRDisplayTarget& display, OCRModel::Progress progress,
                                              OCRModel::Cancellation cancellation, OCRModel::Deliver deliver) {
            requests.append({{}, display, std::move(progress), std::move(cancellation), std::move(deliver)});
        };
        operations.regionRecognizer = [this](OCRModel::Progress progress, OCRModel::Cancellation cancellation,
                                             OCRModel::Deliver deliver) {
            requests.append({{}, std::nullopt, std::move(progress), std::move(cancellation), std::move(deliver)});
        };
        operations.prepare = [this] { ++preparations; };
        // Answers within the call itself, so a shortcut capture does not have to wait for access.
        // To refuse or cancel, a test sets `access` first.
        operations.screenAccess = [this](OCRModel::Cancellation, std::function<void(OCROutcome<bool>)> answer) {
            answer(access.value_or(OCROutcome<bool>(true)));
        };
        operations.writeText = [this](const QUrl& url, const QByteArray& bytes, std::function<void(bool)> done) {
            if (realWriter)
                return OCRModel::newFileWriter()(url, bytes, std::move(done));
            written.append(bytes);
            pendingWrite = std::move(done);
        };
        operations.presentationMode = [this] { return presentation; };
        model = std::make_unique<OCRModel>(permission, pasteboard, panels, std::move(operations));
        // Recorded once the model exists, so every test starts with screen access granted.
        permission.recordCaptureAccess(true);
    }

    // The recogniser here only records the URL and does not open the path.
    QUrl file(const QString& name) const { return QUrl::fromLocalFile(QStringLiteral("/pictures/") + name); }

    // Starts a file recognition and lets it reach its recogniser.
    Request& recognising(const QString& name = QStringLiteral("page.png"))
    {
        // accept() only starts the work; the request shows up in the list once events have run.
        // The returned reference points into `requests`, so use it before another request is
        // appended, which may move the elements.
        EXPECT_TRUE(model->accept({file(name)}));
        settle();
        EXPECT_FALSE(requests.isEmpty());
        return requests.last();
    }

    // Takes a file recognition all the way to a result; the second settle() lets the model act on
    // the delivered text before the test looks.
    void finishWith(const QString& text)
    {
        Request& request = recognising();
        request.deliver(OCRResult{text, 640, 480});
        settle();
    }
};

inline OCRDisplayTarget display()
{
    return {7, QRectF(0, 0, 1920, 1080), QStringLiteral("HDMI-1"), 1};
}

} // namespace pierlane::ocrtest
