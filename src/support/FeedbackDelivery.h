#pragma once

// Hands a feedback draft to the user's mail program and exports texts. It
// never sends anything over the network: `xdg-email` opens a new message
// with the recipient, subject and body and, with a reviewed report, the
// report as a file attachment, and the user sends or cancels it there.
//
// The mail program is started directly (never through a shell) in a process
// group and session of its own with a clean environment, and it is never
// killed: xdg-email may have become the mail client itself. Nothing on this
// system says when the user sent or cancelled the message, so the delivery
// never claims either: the composition counts as open until xdg-email
// returns, and the attachment stays until 30 minutes after Mail was opened or
// the application quits, whichever comes first, since the mail client may
// read it only when the message is sent.
//
// Every outcome is one sentence passed to `completed`.

#include "support/FeedbackAttachment.h"
#include "support/FeedbackDraft.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;

namespace pierlane {

class ChildProcess;
class FeedbackSavePanel;
class SerialWorker;

class FeedbackDelivery : public QObject {
    Q_OBJECT
public:
    static inline const QString mailOpened = QStringLiteral("Your mail program opened for your review. Send or cancel there.");
    static inline const QString mailUnavailable =
        QStringLiteral("Your mail program is unavailable. Copy your message or export it below.");
    static inline const QString attachmentExpired =
        QStringLiteral("Temporary attachment removed after 30 minutes. Export a copy if needed.");
    static inline const QString exportSaved = QStringLiteral("Export saved.");
    static inline const QString exportFailed = QStringLiteral("Export could not be saved. Try another location.");
    static inline const QString exportTitle = QStringLiteral("Export feedback");

    struct Options {
        // Where attachment folders are made; empty: the temporary folder.
        QString temporaryFolder;
        // The mail program: a name looked up on PATH, or a path.
        QString mailProgram = QStringLiteral("xdg-email");
        // A mail program still running this long after its start has opened
        // the message.
        std::chrono::milliseconds openedAfter{5000};
        // How long an attachment lives after Mail was opened.
        std::chrono::milliseconds expiry{std::chrono::minutes(30)};
        // Asks for the export's place; without one nothing is exported.
        FeedbackSavePanel* savePanel = nullptr;
    };

    explicit FeedbackDelivery(Options options, QObject* parent = nullptr);
    // Removes every attachment still lent; a running mail program is left
    // running.
    ~FeedbackDelivery() override;

    // Receives every status sentence.
    std::function<void(const QString&)> completed;

    // Whether a Mail composition is open (or being opened).
    bool composing() const;

    // Opens the draft in the mail program, or reports why not. Does nothing
    // (and calls `done` with true) while a composition is open or when the
    // draft's recipient or message is not acceptable. `done` runs on the main
    // thread once the outcome is reported: false when the attachment could
    // not be written (nothing was opened, nothing is left behind).
    void compose(const FeedbackDraft& draft, std::function<void(bool written)> done);

    // Offers the save panel with `name` proposed and writes `text` to the
    // place chosen. Does nothing while the panel is on screen.
    void exportFile(const QString& text, const QString& name);
    bool exportPanelOpen() const { return m_panelOpen; }

    // What the application's quit does: closes the export panel and removes
    // every attachment, without a sentence.
    void quit();

    // The attachments lent to compositions that have not expired.
    QList<FeedbackAttachment> lentAttachments() const;
    // Mail programs still followed after their composition closed.
    int followedMailPrograms() const { return int(m_running.size()); }

signals:
    void composingChanged(bool composing);

private:
    struct Composition;
    struct Lent;
    struct Pending;

    void attached(quint64 serial, FeedbackAttachmentCreated created);
    void openMail(quint64 serial);
    void mailEnded(quint64 serial);
    void expire(quint64 serial);
    void report(const QString& sentence);
    void settle(const QString& sentence, bool written);
    void closeComposition();
    void release(quint64 serial);

    Options m_options;
    std::unique_ptr<SerialWorker> m_worker;
    std::shared_ptr<Pending> m_pending;
    std::unique_ptr<Composition> m_composition;
    std::map<quint64, Lent> m_lent;
    // Mail programs still running after their composition closed (it
    // expired), followed until they end so that each is reaped.
    std::map<quint64, std::unique_ptr<ChildProcess>> m_running;
    quint64 m_serial = 0;
    bool m_panelOpen = false;
};

} // namespace pierlane
