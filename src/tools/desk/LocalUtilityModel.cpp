/*
 * Keeps the window's fields and runs the chosen tool, or the saving of its result, on a pool
 * thread. An edit or a new run goes through invalidate(), which renews the generation and cancels
 * the worker and the panel. launch() then notes the generation, starts the work and queues the
 * outcome back to the model's thread, where apply() takes it only if the generation still matches.
 * Saving skips invalidate() once its panel is confirmed, so the result stays in view while it is
 * written. Panel callbacks carry the same token and are dropped by the same test.
 */
#include "tools/desk/LocalUtilityModel.h"

#include "foundation/TaskCancellation.h"
#include "platform/QtMessageDigests.h"
#include "tools/desk/LocalUtilityFileIO.h"
#include "tools/desk/LocalUtilityService.h"

#include <QPointer>

#include <utility>

namespace pierlane {

namespace {
const QString kReady = QStringLiteral("Ready. Results appear only after you run the tool.");
const QString kCancelled = QStringLiteral("Cancelled.");
const QString kFailed = QStringLiteral("Could not complete this action.");
const QString kSaved = QStringLiteral("Saved a new result file. No existing files were replaced.");
} // namespace

// Holds back `changed` until the outermost operation has ended.
class LocalUtilityModel::ChangeBatch {
public:
    explicit ChangeBatch(LocalUtilityModel& model)
        : m_model(model)
    {
        // Operations nest: cancelKeepingInputs() raises the depth to 1 and invalidate() to 2.
        // Going back to 1 sends nothing, and only the return to 0 does.
        ++m_model.m_batchDepth;
    }
    ~ChangeBatch()
    {
        // The pending flag is cleared before the signal goes out, so a slot that calls back into
        // the model starts a batch of its own with a clear flag.
        if (--m_model.m_batchDepth == 0 && std::exchange(m_model.m_changePending, false))
            emit m_model.changed();
    }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    LocalUtilityModel& m_model;
};

LocalUtilityModel::Operation LocalUtilityModel::defaultOperation(MessageDigests& digests)
{
    // The digests are captured by reference and used on a worker thread, so they must live until
    // the last worker has ended.
    return [&digests](const LocalUtilityRequest& request, const TaskCancellation& cancellation) {
        return LocalUtilityService::run(request, digests, &cancellation);
    };
}

LocalUtilityModel::SaveOperation LocalUtilityModel::defaultSave()
{
    return [](const QString& text, const QUrl& destination, const TaskCancellation& cancellation) {
        return LocalUtilityFileIO::save(text, destination, &cancellation);
    };
}

// Members are set up in the order of their declaration, so m_ownDigests exists before m_operation
// binds to it, and both tests of `operation` come before or at its move. With an operation handed
// in, no digests are created.
LocalUtilityModel::LocalUtilityModel(Operation operation, SaveOperation save, QObject* parent)
    : QObject(parent)
    , m_status(QStringLiteral("Choose a tool and supply an input. Nothing is read from your clipboard."))
    , m_ownDigests(operation ? nullptr : std::make_unique<QtMessageDigests>())
    , m_operation(operation ? std::move(operation) : defaultOperation(*m_ownDigests))
    , m_save(std::move(save))
{
    // A cancelled worker may still be finishing its step beside the next one.
    m_pool.setMaxThreadCount(2);
}

LocalUtilityModel::~LocalUtilityModel()
{
    // Cancelling first keeps the wait short when the work asks for cancellation. Workers cancelled
    // earlier may still be running, and waitForDone() waits for them too.
    if (m_worker)
        m_worker->cancel();
    m_pool.waitForDone();
}

QString LocalUtilityModel::proposedName(LocalUtilityTool tool)
{
    return LocalUtilityTools::rawValue(tool) + QStringLiteral("-result.txt");
}

void LocalUtilityModel::setTool(LocalUtilityTool tool)
{
    const ChangeBatch batch(*this);
    // Choosing the current tool again leaves the result and any running work alone. A real change
    // cancels both, even during a save, but keeps the typed text and the chosen file.
    if (tool == m_tool)
        return;
    m_tool = tool;
    m_changePending = true;
    invalidate();
}

void LocalUtilityModel::setTimeFormat(LocalUtilityTimeFormat format)
{
    const ChangeBatch batch(*this);
    if (format == m_timeFormat)
        return;
    m_timeFormat = format;
    m_changePending = true;
    invalidate();
}

bool LocalUtilityModel::canRun() const
{
    if (isBusy())
        return false;
    // The checksum needs only a file, as the expected digest may be blank. The other tools need
    // text that is more than white space, by the same trimming the service applies.
    if (m_tool == LocalUtilityTool::checksum)
        return m_source.has_value();
    return !LocalUtilityService::trimmed(m_input).isEmpty();
}

void LocalUtilityModel::setInput(const QString& text)
{
    const ChangeBatch batch(*this);
    // An edit would cancel an open panel or a running save, so it is ignored during those. During
    // a plain run it goes ahead and cancels the run.
    if (m_isChoosing || m_isSaving)
        return;
    // This must come before the size test, because it clears m_error and would wipe a message set
    // earlier.
    invalidate();
    // The limit counts UTF-8 bytes, not characters: 100,000 euro signs take 300,000 bytes and are
    // over 256 KiB. Text over the limit is not cut; the previous input stays and only the error is
    // set.
    if (text.toUtf8().size() <= LocalUtilityLimits::textInputBytes)
        update(m_input, text);
    else
        update(m_error, std::optional<QString>(message(LocalUtilityError::inputLimit)));
}

void LocalUtilityModel::setExpectedDigest(const QString& text)
{
    const ChangeBatch batch(*this);
    if (m_isChoosing || m_isSaving)
        return;
    invalidate();
    if (text.toUtf8().size() <= LocalUtilityLimits::expectedDigestTypingBytes)
        update(m_expectedDigest, text);
    else
        update(m_error, std::optional<QString>(message(LocalUtilityError::invalidDigest)));
}

void LocalUtilityModel::selectSource(const QUrl& url)
{
    const ChangeBatch batch(*this);
    if (m_isChoosing || m_isSaving)
        return;
    invalidate();
    update(m_source, std::optional<QUrl>(url));
}

void LocalUtilityModel::clear()
{
    const ChangeBatch batch(*this);
    if (m_isChoosing || m_isSaving)
        return;
    invalidate();
    update(m_input, QString());
    update(m_expectedDigest, QString());
    update(m_source, std::optional<QUrl>());
}

void LocalUtilityModel::run()
{
    const ChangeBatch batch(*this);
    if (!canRun())
        return;
    LocalUtilityRequest request;
    switch (m_tool) {
    case LocalUtilityTool::checksum:
        request = LocalUtilityChecksumRequest{*m_source, m_expectedDigest};
        break;
    case LocalUtilityTool::base64:
        request = LocalUtilityBase64Request{m_input};
        break;
    case LocalUtilityTool::timestamp:
        request = LocalUtilityTimestampRequest{m_input, m_timeFormat};
        break;
    }
    invalidate();
    // The operation and the request are copied into the closure, so the worker reads no field of
    // the model while the user goes on editing.
    launch(false, [operation = m_operation, request](const TaskCancellation& cancellation) {
        return operation(request, cancellation);
    });
}

void LocalUtilityModel::invalidate()
{
    const ChangeBatch batch(*this);
    // The generation is renewed before the panel is cancelled. If cancel() reports the panel's end
    // at once, the callback already finds its token out of date and does nothing.
    m_generation = QUuid::createUuid();
    if (auto worker = std::exchange(m_worker, nullptr))
        worker->cancel();
    if (auto panel = std::exchange(m_panel, nullptr))
        panel->cancel();
    update(m_isWorking, false);
    update(m_isSaving, false);
    update(m_isChoosing, false);
    update(m_result, std::optional<LocalUtilityResult>());
    update(m_error, std::optional<QString>());
    update(m_status, kReady);
}

void LocalUtilityModel::cancelKeepingInputs()
{
    const ChangeBatch batch(*this);
    invalidate();
    // Replaces the ready line that invalidate() has just set. The outer batch keeps observers from
    // being told of that line in between.
    update(m_status, QStringLiteral("Cancelled. Inputs are unchanged."));
}

void LocalUtilityModel::setError(const std::optional<QString>& error)
{
    update(m_error, error);
}

void LocalUtilityModel::setStatus(const QString& status)
{
    update(m_status, status);
}

void LocalUtilityModel::launch(bool saving, Work work)
{
    // run() has renewed the generation just before, while a save goes on with that of the result
    // it writes. Any later invalidate() makes this token stale.
    const QUuid token = m_generation;
    update(m_isSaving, saving);
    update(m_isWorking, !saving);
    update(m_error, std::optional<QString>());
    update(m_status, saving ? QString::fromUtf8("Saving a new result file\u2026") : QString::fromUtf8("Processing locally\u2026"));
    auto cancellation = std::make_shared<TaskCancellation>();
    m_worker = cancellation;
    QPointer<LocalUtilityModel> self(this);
    m_pool.start([self, token, saving, cancellation, work = std::move(work)] {
        LocalUtilityOutcome outcome = work(*cancellation);
        // The model outlives its workers (its pool waits for them), so
        // posting to it here is safe; a stale outcome is dropped on arrival.
        QMetaObject::invokeMethod(
            self.data(),
            [self, token, saving, outcome = std::move(outcome)] {
                if (self)
                    self->apply(token, outcome, saving);
            },
            Qt::QueuedConnection);
    });
}

void LocalUtilityModel::apply(const QUuid& token, const LocalUtilityOutcome& outcome, bool saving)
{
    const ChangeBatch batch(*this);
    // Cancelling does not stop a worker at once, so an outcome may arrive after its work was given
    // up. It must not touch the fields, nor reach finish(), which would drop the worker of a newer
    // run.
    if (token != m_generation || !m_worker || m_worker->isCancelled())
        return;
    if (outcome.ok()) {
        update(m_result, std::optional<LocalUtilityResult>(outcome.result()));
        update(m_status, saving ? kSaved : outcome.result().message);
    } else if (outcome.isCancelled()) {
        update(m_error, std::optional<QString>());
        update(m_status, kCancelled);
    } else {
        // m_result is left as it is. After a failed save the result is still there to be saved
        // again; after a failed run it is already empty.
        update(m_error, std::optional<QString>(outcome.failureDescription()));
        update(m_status, kFailed);
    }
    finish();
}

void LocalUtilityModel::finish()
{
    m_worker.reset();
    update(m_isWorking, false);
    update(m_isSaving, false);
}

void LocalUtilityModel::chooseSource(LocalUtilityPanelHost& host)
{
    if (isBusy())
        return;
    const QUuid token = m_generation;
    update(m_isChoosing, true);
    QPointer<LocalUtilityModel> self(this);
    auto panel = host.present(
        {LocalUtilityPanelRequest::Kind::open, QStringLiteral("Choose a file to verify"),
            QStringLiteral("Local files only, up to 256 MiB. The file will not be modified."), QString()},
        [self, token](bool confirmed, const QUrl& url) {
            // The token test also covers an invalidation made while the panel was up, so a file
            // confirmed too late is not taken.
            if (!self || self->m_generation != token)
                return;
            self->m_panel.reset();
            // The flag has to be cleared before selectSource(), which ignores calls while a panel
            // is open.
            self->update(self->m_isChoosing, false);
            if (confirmed && !url.isEmpty())
                self->selectSource(url);
        });
    // A panel that ended at once has already cleared the flag.
    if (m_isChoosing && m_generation == token)
        m_panel = std::move(panel);
}

void LocalUtilityModel::saveResult(LocalUtilityPanelHost& host)
{
    if (isBusy() || !m_result)
        return;
    const QUuid token = m_generation;
    // A copy is taken so that what gets written is the result that was shown when the panel
    // opened.
    const LocalUtilityResult result = *m_result;
    update(m_isChoosing, true);
    QPointer<LocalUtilityModel> self(this);
    auto panel = host.present({LocalUtilityPanelRequest::Kind::save, QStringLiteral("Save utility result"),
                                  QStringLiteral("Choose a new filename. Existing files are never replaced."),
                                  proposedName(m_tool)},
        [self, token, result](bool confirmed, const QUrl& url) {
            if (!self || self->m_generation != token)
                return;
            self->m_panel.reset();
            self->update(self->m_isChoosing, false);
            if (!confirmed || url.isEmpty())
                return;
            // The generation stays: the result is shown while it is written.
            self->launch(true, [save = self->m_save, result, url](const TaskCancellation& cancellation) {
                // save() answers nothing on success. The same result is then returned, so apply()
                // sees a success, leaves m_result equal to what it was and changes the status.
                if (auto failure = save(result.text, url, cancellation))
                    return *failure;
                return LocalUtilityOutcome(result);
            });
        });
    // The callback may have run inside present(). In that case the flag is clear, or the
    // generation has moved on, and keeping the panel would leave one that has already ended.
    if (m_isChoosing && m_generation == token)
        m_panel = std::move(panel);
}

} // namespace pierlane
