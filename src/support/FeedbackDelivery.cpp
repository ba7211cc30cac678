/*
 * Hands a feedback draft to the user's mail program and saves exported text to a chosen file.
 * compose() has the worker write the attachment if there is a diagnostic, attached() takes it
 * over, and openMail() starts the program. The open composition and the lent attachment have
 * separate lives: the first ends when the program returns, while the second can stay until its
 * timer runs out or the application quits. A serial number ties together the composition, its
 * attachment and callbacks that arrive late.
 */
#include "support/FeedbackDelivery.h"

#include "foundation/AtomicFile.h"
#include "foundation/MainThreadHandOff.h"
#include "foundation/SerialWorker.h"
#include "platform/ChildProcess.h"
#include "platform/LaunchFolder.h"
#include "support/FeedbackSavePanel.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <mutex>

namespace pierlane {

// The open composition: from compose() until xdg-email returns (or the
// attachment expires, or the application quits).
struct FeedbackDelivery::Composition {
    quint64 serial = 0;
    FeedbackDraft draft;
    // Called once per composition: by settle(), by attached() when the attachment fails, or else
    // by closeComposition().
    std::function<void(bool)> done;
    // Null until openMail() has started the program.
    std::unique_ptr<ChildProcess> child;
    bool reported = false; // the opened or unavailable sentence went out
};

// What one composition lent: its attachment (if any) and its 30-minute timer.
struct FeedbackDelivery::Lent {
    std::optional<FeedbackAttachment> attachment;
    // Null until the mail program has started.
    QTimer* expiry = nullptr;
};

// Attachments the worker made that the main thread has not taken yet, so
// that one finished after the delivery went away is removed all the same.
struct FeedbackDelivery::Pending {
    // Guards both fields below, which the worker and the main thread share.
    std::mutex mutex;
    bool abandoned = false;
    std::map<quint64, FeedbackAttachment> made;
};

FeedbackDelivery::FeedbackDelivery(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_worker(std::make_unique<SerialWorker>())
    , m_pending(std::make_shared<Pending>())
{
    if (m_options.temporaryFolder.isEmpty())
        m_options.temporaryFolder = QDir::tempPath();
    // Lent files are taken back when the application quits, even if this object is destroyed later
    // or not at all.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &FeedbackDelivery::quit);
}

// The order leaves no attachment without an owner. quit() releases the lent ones, the flag makes
// the worker remove one it finishes from now on, and after the worker has stopped, what it had
// already recorded is removed here.
FeedbackDelivery::~FeedbackDelivery()
{
    quit();
    {
        std::lock_guard lock(m_pending->mutex);
        m_pending->abandoned = true;
    }
    m_worker.reset(); // waits for a write in progress
    std::lock_guard lock(m_pending->mutex);
    for (const auto& [serial, attachment] : m_pending->made)
        attachment.remove();
    m_pending->made.clear();
}

bool FeedbackDelivery::composing() const
{
    return m_composition != nullptr;
}

QList<FeedbackAttachment> FeedbackDelivery::lentAttachments() const
{
    QList<FeedbackAttachment> result;
    for (const auto& [serial, lent] : m_lent) {
        if (lent.attachment)
            result.append(*lent.attachment);
    }
    return result;
}

// A refused draft answers done(true) at once and leaves the state alone. done(false) is kept for
// one case, an attachment that could not be made.
void FeedbackDelivery::compose(const FeedbackDraft& draft, std::function<void(bool)> done)
{
    const QString message = trimmedFeedbackText(draft.message);
    // A message of white space alone counts as empty, but the length is counted on the text before
    // trimming.
    if (m_composition || !FeedbackDraft::validRecipient(draft.recipient) || message.isEmpty() ||
        feedbackCharacterCount(draft.message) > FeedbackDraft::maximumMessageLength) {
        if (done)
            done(true);
        return;
    }
    const quint64 serial = ++m_serial;
    m_composition = std::make_unique<Composition>();
    m_composition->serial = serial;
    m_composition->draft = draft;
    m_composition->done = std::move(done);
    emit composingChanged(true);

    if (!draft.diagnostic) {
        m_lent[serial] = Lent{};
        openMail(serial);
        return;
    }
    // The worker shares ownership of `pending`, so the record stays valid after the delivery has
    // gone. `self` is used only in the posted call, which is tied to `context`.
    m_worker->run([pending = m_pending, report = *draft.diagnostic, folder = m_options.temporaryFolder, serial,
                   context = QPointer<QObject>(this), self = this] {
        FeedbackAttachmentCreated created = FeedbackAttachment::create(report, folder);
        {
            // The test and the store happen under one lock, the same one the destructor takes to
            // set the flag. An attachment is thus either recorded in time for the destructor to
            // find it or removed right here.
            std::lock_guard lock(pending->mutex);
            if (pending->abandoned) {
                if (created.attachment)
                    created.attachment->remove();
                return;
            }
            if (created.attachment)
                pending->made[serial] = *created.attachment;
        }
        postWhileAlive(context, [self, serial, created = std::move(created)]() mutable {
            self->attached(serial, std::move(created));
        });
    });
}

void FeedbackDelivery::attached(quint64 serial, FeedbackAttachmentCreated created)
{
    {
        std::lock_guard lock(m_pending->mutex);
        // From here on the main thread owns the attachment, through `created` and then through
        // m_lent.
        m_pending->made.erase(serial);
    }
    if (!m_composition || m_composition->serial != serial) {
        // The composition ended meanwhile (the application quit).
        if (created.attachment)
            created.attachment->remove();
        return;
    }
    if (!created.attachment) {
        // Taken out first, because closeComposition() would otherwise answer true.
        std::function<void(bool)> done = std::move(m_composition->done);
        closeComposition();
        if (done)
            done(false);
        return;
    }
    // Recorded before the mail program is started, since openMail() reads the attachment from
    // here.
    m_lent[serial] = Lent{created.attachment, nullptr};
    openMail(serial);
}

// Needs an open composition with this serial and its entry in m_lent.
void FeedbackDelivery::openMail(quint64 serial)
{
    // A name with a slash is used as a path; a bare name is looked up among the executables. A
    // failed lookup gives an empty string, which ends in the unavailable branch below.
    const QString program = m_options.mailProgram.contains(QLatin1Char('/'))
                                ? m_options.mailProgram
                                : QStandardPaths::findExecutable(m_options.mailProgram);
    const FeedbackDraft& draft = m_composition->draft;
    // An argument ends at its first NUL: one typed or pasted into the
    // message would cut the body there and drop the consent lines after it.
    QString body = draft.body();
    body.remove(QChar(u'\0'));
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), FeedbackDraft::subject,
                          QStringLiteral("--body"), body};
    if (const std::optional<FeedbackAttachment>& attachment = m_lent[serial].attachment)
        arguments << QStringLiteral("--attach") << attachment->file;
    // The address goes as the value of --to, which the program encodes
    // itself; validRecipient() has refused one that begins with "-".
    arguments << QStringLiteral("--to") << trimmedFeedbackText(draft.recipient);

    std::unique_ptr<ChildProcess> child;
    if (!program.isEmpty()) {
        ChildProcess::Options options;
        options.discardOutput = true;
        // The mail program is the user's: it starts where the desktop would
        // start it, not in this process's folder.
        options.workingDirectory = launchFolder();
        child = ChildProcess::start(program, arguments, options);
    }
    if (!child) {
        // Without a mail program nobody will read the attachment, so it goes before the outcome is
        // reported.
        release(serial);
        settle(mailUnavailable, true);
        closeComposition();
        return;
    }
    m_composition->child = std::move(child);
    // The handler only posts. mailEnded() closes the composition, which clears this very handler.
    m_composition->child->setTerminationHandler([context = QPointer<QObject>(this), self = this, serial] {
        postWhileAlive(context, [self, serial] { self->mailEnded(serial); });
    });

    Lent& lent = m_lent[serial];
    // The timer belongs to the lent entry, not to the composition, because a mail client may still
    // need the file after the program that opened it has returned.
    lent.expiry = new QTimer(this);
    lent.expiry->setSingleShot(true);
    lent.expiry->setTimerType(Qt::CoarseTimer);
    connect(lent.expiry, &QTimer::timeout, this, [this, serial] { expire(serial); });
    lent.expiry->start(m_options.expiry);

    // A program still running after this delay is taken to have opened. If it exits with status 3
    // before then, mailEnded() reports it unavailable and removes the attachment; with the same
    // exit afterwards, nothing more is reported and the attachment stays until it expires.
    QTimer::singleShot(m_options.openedAfter, this, [this, serial] {
        if (m_composition && m_composition->serial == serial && !m_composition->reported)
            settle(mailOpened, true);
    });
}

void FeedbackDelivery::mailEnded(quint64 serial)
{
    if (!m_composition || m_composition->serial != serial || !m_composition->child)
        return;
    if (!m_composition->reported) {
        if (m_composition->child->exitStatus() == 0) {
            settle(mailOpened, true);
        } else {
            release(serial);
            settle(mailUnavailable, true);
        }
    }
    // After a success the composition closes but the attachment stays lent.
    closeComposition();
}

void FeedbackDelivery::expire(quint64 serial)
{
    // The mail program may still be running when the time is up; the composition then ends with
    // the loan.
    if (m_composition && m_composition->serial == serial)
        closeComposition();
    const auto found = m_lent.find(serial);
    if (found == m_lent.end())
        return;
    // Read before release(), which erases the entry. A draft without an attachment expires without
    // a sentence.
    const bool hadAttachment = found->second.attachment.has_value();
    release(serial);
    if (hadAttachment)
        report(attachmentExpired);
}

void FeedbackDelivery::report(const QString& sentence)
{
    if (completed)
        completed(sentence);
}

void FeedbackDelivery::settle(const QString& sentence, bool written)
{
    if (!m_composition || m_composition->reported)
        return;
    // Set before the callbacks run, so a call to settle() from within one of them does nothing.
    m_composition->reported = true;
    std::function<void(bool)> done = std::move(m_composition->done);
    report(sentence);
    if (done)
        done(written);
}

void FeedbackDelivery::closeComposition()
{
    if (!m_composition)
        return;
    // Moved out first, so slots and callbacks already see composing() as false and may start a new
    // composition.
    std::unique_ptr<Composition> composition = std::move(m_composition);
    // The mail program is left running: it may be the mail client now. It is
    // followed on until it ends, so that it is reaped.
    if (std::unique_ptr<ChildProcess>& child = composition->child) {
        // The old handler would call mailEnded() for a composition that is over. A child still
        // running gets a new one that only drops it from m_running; one that has ended is
        // destroyed with the composition.
        child->clearTerminationHandler();
        if (child->isRunning()) {
            const quint64 serial = composition->serial;
            child->setTerminationHandler([context = QPointer<QObject>(this), self = this, serial] {
                postWhileAlive(context, [self, serial] { self->m_running.erase(serial); });
            });
            m_running[serial] = std::move(child);
        }
    }
    std::function<void(bool)> done = std::move(composition->done);
    composition.reset();
    emit composingChanged(false);
    // An outcome never reported (the application quit first) still ends the
    // caller's wait.
    if (done)
        done(true);
}

// Takes back what one composition lent. A serial already released is ignored, so the paths that
// end a loan need not know of each other.
void FeedbackDelivery::release(quint64 serial)
{
    const auto found = m_lent.find(serial);
    if (found == m_lent.end())
        return;
    if (found->second.attachment)
        found->second.attachment->remove();
    delete found->second.expiry;
    m_lent.erase(found);
}

// Runs when the application quits and again from the destructor; the second run finds nothing left
// to do.
void FeedbackDelivery::quit()
{
    if (m_panelOpen && m_options.savePanel) {
        // Cleared before cancel(), so a callback made from within that call finds the panel
        // already closed.
        m_panelOpen = false;
        m_options.savePanel->cancel();
    }
    m_panelOpen = false;
    closeComposition();
    // Starts from the beginning each round, because release() erases the entry it is given.
    while (!m_lent.empty())
        release(m_lent.begin()->first);
}

void FeedbackDelivery::exportFile(const QString& text, const QString& name)
{
    // One panel at a time: a call while one is open is dropped, as is one without a panel to show.
    if (m_panelOpen || !m_options.savePanel)
        return;
    m_panelOpen = true;
    m_options.savePanel->begin(exportTitle, name,
                               [context = QPointer<FeedbackDelivery>(this), text](std::optional<QString> path) {
                                   if (!context)
                                       return;
                                   context->m_panelOpen = false;
                                   // Closing the panel without a path writes nothing and reports
                                   // nothing.
                                   if (!path || path->isEmpty())
                                       return;
                                   FeedbackDelivery* self = context;
                                   // The text is the one passed to exportFile(), however long the
                                   // panel stayed open. The write shares the worker with the
                                   // attachments, so the main thread does not wait for the disk.
                                   self->m_worker->run([self, context = QPointer<QObject>(self), path = *path, text] {
                                       const bool saved = AtomicFile::write(path, text.toUtf8()).ok();
                                       postWhileAlive(context, [self, saved] {
                                           self->report(saved ? exportSaved : exportFailed);
                                       });
                                   });
                               });
}

} // namespace pierlane
