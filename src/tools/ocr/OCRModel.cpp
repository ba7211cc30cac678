/*
 * Drives text recognition for a user interface: it takes an image from a file, a drop, a panel or
 * the screen, runs the matching operation and announces new state through changed(). start()
 * queues an operation, whose outcome passes through complete() or fail() to finish(). New work and
 * cancel() replace the generation token, and a callback that holds an old token does nothing, so
 * late answers are dropped. The busy flag keeps a second piece of work from starting. State is
 * changed on the main thread, to which progress and file-write answers are queued.
 */
#include "tools/ocr/OCRModel.h"

#include "foundation/AtomicFile.h"
#include "platform/Pasteboard.h"
#include "platform/ScreenCapturePermission.h"
#include "tools/ocr/OCRScreenCapture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QThreadPool>

namespace pierlane {

namespace {

const QString idleText = QStringLiteral("Choose or drop an image to extract its text.");
const QString cancelledText = QStringLiteral("Cancelled. Choose an image when you\u2019re ready.");
const QString screenRegionName = QStringLiteral("Screen region");
const QString uriListType = QStringLiteral("text/uri-list");
// A dropped file's URL is read only up to this many bytes.
constexpr qsizetype droppedURLBytes = 16'384;

QString pixelsText(const OCRResult& result)
{
    return QStringLiteral("%1 \u00D7 %2 processed pixels").arg(result.width).arg(result.height);
}

// Runs `work` on the main thread after the current event, if `model` is
// still there; safe to call from any thread.
template <typename Work>
void onMainThread(const QPointer<OCRModel>& model, Work work)
{
    // The receiver is the application object, not the model, so the call can be queued even when
    // the model has gone. The guarded pointer is tested when the work runs, not when it is queued.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, work = std::move(work)]() mutable {
            if (model)
                work(*model);
        },
        Qt::QueuedConnection);
}

} // namespace

// Gathers the changes of one step into one changed(): the views redraw once
// per step, never in a half-updated state.
class OCRModelChangeBatch {
public:
    explicit OCRModelChangeBatch(OCRModel& model)
        : m_model(model)
    {
        // Batches nest: accept() opens one and start() another inside it. The outermost one
        // publishes, when the depth is back at 0.
        ++m_model.m_batchDepth;
    }
    ~OCRModelChangeBatch()
    {
        if (--m_model.m_batchDepth == 0)
            m_model.publish();
    }
    OCRModelChangeBatch(const OCRModelChangeBatch&) = delete;
    OCRModelChangeBatch& operator=(const OCRModelChangeBatch&) = delete;

private:
    OCRModel& m_model;
};

OCRModel::OCRModel(ScreenCapturePermission& permission, Pasteboard& pasteboard, OCRFilePanels& panels,
                   Operations operations, QObject* parent)
    : QObject(parent)
    , m_permission(permission)
    , m_pasteboard(pasteboard)
    , m_panels(panels)
    , m_operations(std::move(operations))
    , m_message(idleText)
{
    m_generation.current = QUuid::createUuid();
}

OCRModel::~OCRModel()
{
    // Running work is told to stop but not waited for. Its later callbacks find the guarded
    // pointer empty.
    if (m_task)
        m_task->cancel();
}

// The returned function holds the service by reference, so the service has to outlive every use of
// it. The same goes for the capture and permission objects taken by the factories below.
OCRModel::Recognizer OCRModel::serviceRecognizer(OCRService& service)
{
    return [&service](const QUrl& url, Progress progress, Cancellation cancellation, Deliver deliver) {
        service.recognize(url, OCRLimits(), std::move(progress), std::move(cancellation), std::move(deliver));
    };
}

OCRModel::Preparation OCRModel::servicePreparation(OCRService& service)
{
    return [&service] { service.prepare(); };
}

OCRModel::DisplayRecognizer OCRModel::screenRecognizer(OCRScreenCapture& capture)
{
    return [&capture](const OCRDisplayTarget& display, Progress progress, Cancellation cancellation,
                      Deliver deliver) {
        // A full display is a selection whose area is the display's own frame and whose list holds
        // just that display, so it uses the same capture call as a dragged region.
        capture.recognize(OCRScreenSelection{display.frame, {display}}, std::move(progress),
                          std::move(cancellation), std::move(deliver));
    };
}

OCRModel::RegionRecognizer OCRModel::regionRecognizer(OCRScreenCapture& capture, RegionSelect select)
{
    return [&capture, select = std::move(select)](Progress progress, Cancellation cancellation, Deliver deliver) {
        // The recogniser loads while the user drags out the area.
        capture.prepare();
        select(cancellation, [&capture, progress, cancellation, deliver](OCROutcome<OCRScreenSelection> chosen) {
            if (auto stop = stopOf<OCRResult>(chosen))
                return deliver(*stop);
            // The user may cancel between choosing the area and this call; without the test a
            // capture would still begin.
            if (cancellation && cancellation->isCancelled())
                return deliver(OCRCancelled{});
            capture.recognize(std::get<OCRScreenSelection>(chosen), progress, cancellation, deliver);
        });
    };
}

// Answers at once when access is already allowed, otherwise when the permission object reports
// back. The cancellation is not looked at here, so shortcutCapture() tests it after the answer.
OCRModel::ScreenAccess OCRModel::permissionAccess(ScreenCapturePermission& permission)
{
    return [&permission](Cancellation, std::function<void(OCROutcome<bool>)> answer) {
        if (permission.allowed())
            return answer(true);
        permission.ensureAccess([answer = std::move(answer)](const ScreenCaptureResult& result) {
            if (result.allowed)
                answer(true);
            else
                answer(OCRError::screenPermission);
        });
    };
}

OCRModel::TextWriter OCRModel::newFileWriter()
{
    // The write runs on a pool thread, so a slow disk does not hold up the interface, and the
    // answer is queued to the main thread, where the model may change its state. A destination
    // that is not a local file answers false with no write tried.
    return [](const QUrl& destination, const QByteArray& bytes, std::function<void(bool)> done) {
        QThreadPool::globalInstance()->start([destination, bytes, done = std::move(done)]() mutable {
            const bool written = destination.isLocalFile()
                && AtomicFile::writeNew(destination.toLocalFile(), bytes).ok();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done = std::move(done), written] { done(written); },
                Qt::QueuedConnection);
        });
    };
}

bool OCRModel::canExport() const
{
    // White space alone does not count as text, the same rule shouldCopy() applies.
    return !m_isBusy && !m_text.trimmed().isEmpty();
}

// An equal value is dropped, so setting the same message twice causes no redraw. A new value marks
// the model dirty and is published at once, unless a batch is open, whose end then publishes it.
template <typename T>
void OCRModel::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    m_dirty = true;
    if (m_batchDepth == 0)
        publish();
}

void OCRModel::publish()
{
    if (!m_dirty)
        return;
    // Cleared before the signal, so a change made by a slot during changed() marks the model dirty
    // again and gets a signal of its own.
    m_dirty = false;
    emit changed();
}

void OCRModel::setText(const QString& text) { assign(m_text, text); }
void OCRModel::setSourceName(const std::optional<QString>& value) { assign(m_sourceName, value); }
void OCRModel::setDimensions(const std::optional<QString>& value) { assign(m_dimensions, value); }
void OCRModel::setMessage(const QString& value) { assign(m_message, value); }
void OCRModel::setError(const std::optional<QString>& value) { assign(m_error, value); }
void OCRModel::setBusy(bool value) { assign(m_isBusy, value); }
void OCRModel::setCapturing(bool value) { assign(m_isCapturing, value); }
void OCRModel::setSaving(bool value) { assign(m_isSaving, value); }
void OCRModel::setHasResult(bool value) { assign(m_hasResult, value); }

QUuid OCRModel::replaceGeneration()
{
    m_generation.current = QUuid::createUuid();
    return m_generation.current;
}

bool OCRModel::presentationMode() const
{
    // With no such operation supplied the answer is no.
    return m_operations.presentationMode && m_operations.presentationMode();
}

void OCRModel::prepareRecognizer() const
{
    if (m_operations.prepare)
        m_operations.prepare();
}

// Callers have to rule out the busy state first, since the task in m_task is replaced here without
// being cancelled. The source name and the capturing flag stay as the caller set them. Old text is
// cleared now, so a failure does not leave the previous image's text on show.
void OCRModel::start(Operation operation)
{
    const OCRModelChangeBatch batch(*this);
    const QUuid token = replaceGeneration();
    setError(std::nullopt);
    setDimensions(std::nullopt);
    setHasResult(false);
    setText(QString());
    setBusy(true);
    setMessage(rawValue(OCRStage::reading));

    auto cancellation = std::make_shared<TaskCancellation>();
    m_task = cancellation;
    const QPointer<OCRModel> self(this);
    // The work begins after the caller's own steps (a capture's first
    // message), as a task of its own would.
    onMainThread(self, [token, cancellation, operation = std::move(operation)](OCRModel& model) {
        // cancel() may have run while this call was queued. The operation is then not begun, and
        // fail() changes nothing because the token has been replaced.
        if (cancellation->isCancelled())
            return model.fail(token, OCRCancelled{});
        const QPointer<OCRModel> weak(&model);
        Progress progress = [weak, token](OCRStage stage) {
            // A stage may be reported from a worker, so the tests wait until the main thread runs
            // this. The token stays current after finish(), which is why busy is tested too: a
            // late stage would otherwise overwrite the final message.
            onMainThread(weak, [token, stage](OCRModel& model) {
                if (model.isCurrent(token) && model.m_isBusy)
                    model.setMessage(rawValue(stage));
            });
        };
        // Unlike progress, the outcome is handled inside this call, so an operation has to deliver
        // it on the main thread.
        Deliver deliver = [weak, token, cancellation](OCROutcome<OCRResult> outcome) {
            if (!weak)
                return;
            // The cancellation outranks the outcome: text that arrives after it is not shown.
            if (cancellation->isCancelled())
                outcome = OCRCancelled{};
            weak->complete(token, std::move(outcome));
        };
        operation(std::move(progress), cancellation, std::move(deliver));
    });
}

void OCRModel::complete(const QUuid& token, OCROutcome<OCRResult> outcome)
{
    if (const OCRError* error = std::get_if<OCRError>(&outcome))
        return fail(token, *error);
    if (std::holds_alternative<OCRCancelled>(outcome))
        return fail(token, OCRCancelled{});
    if (!isCurrent(token))
        return;
    // Presentation mode may have begun while the capture ran; the recognised text is then dropped
    // and the capture ends as cancelled.
    if (m_isCapturing && presentationMode())
        return fail(token, OCRCancelled{});
    // A capture that gave a result shows that screen access works, so the permission object is
    // told.
    if (m_isCapturing)
        m_permission.recordCaptureAccess(true);

    const OCRResult& result = std::get<OCRResult>(outcome);
    {
        // This batch closes before finish() is called, so changed() can go out with the text in
        // place and busy still set. A slot may call cancel() at that moment, which is why finish()
        // tests the token again.
        const OCRModelChangeBatch batch(*this);
        setText(result.text);
        setHasResult(true);
        setDimensions(pixelsText(result));
        setMessage(result.text.isEmpty() ? QStringLiteral("No text found. Try a clearer image or a tighter crop.")
                                         : QStringLiteral("Text is ready to review and edit."));
    }
    finish(token);
}

void OCRModel::fail(const QUuid& token, const std::variant<OCRError, OCRCancelled>& failure)
{
    if (!isCurrent(token))
        return;
    {
        const OCRModelChangeBatch batch(*this);
        if (const OCRError* error = std::get_if<OCRError>(&failure)) {
            // The refusal is recorded for captures alone, since reading a file tells nothing about
            // screen access.
            if (m_isCapturing && *error == OCRError::screenPermission)
                m_permission.recordCaptureAccess(false);
            setError(pierlane::message(*error));
            setMessage(QStringLiteral("Text extraction did not finish."));
        } else {
            // start() has already cleared the error, so a cancellation leaves a message and no
            // error.
            setMessage(cancelledText);
        }
    }
    finish(token);
}

void OCRModel::finish(const QUuid& token)
{
    if (!isCurrent(token))
        return;
    // Read before the flag is cleared below. The callback runs after the batch has closed, so it
    // finds the model idle and can start new work.
    const bool wasCapturing = m_isCapturing;
    {
        const OCRModelChangeBatch batch(*this);
        setBusy(false);
        setCapturing(false);
        m_task.reset();
    }
    if (wasCapturing && m_onCaptureFinished)
        m_onCaptureFinished();
}

// Settles screen access before the wrapped step runs. Callers wrap afterWithdrawal(), so a refused
// access ends the attempt before the m_beforeCapture hook is called.
OCRModel::Operation OCRModel::shortcutCapture(Operation recognise)
{
    const QPointer<OCRModel> self(this);
    return [self, recognise = std::move(recognise)](Progress progress, Cancellation cancellation, Deliver deliver) {
        if (!self || cancellation->isCancelled())
            return deliver(OCRCancelled{});
        auto proceed = [self, recognise, progress, cancellation, deliver](OCROutcome<bool> access) {
            if (auto stop = stopOf<OCRResult>(access))
                return deliver(*stop);
            if (!std::get<bool>(access))
                return deliver(OCRError::screenPermission);
            // The access answer may come long after the key press, so cancellation and
            // presentation mode are tested again.
            if (!self || cancellation->isCancelled() || self->presentationMode())
                return deliver(OCRCancelled{});
            recognise(progress, cancellation, deliver);
        };
        // With no access operation supplied, access counts as granted.
        if (!self->m_operations.screenAccess)
            return proceed(true);
        self->m_operations.screenAccess(cancellation, std::move(proceed));
    };
}

// Holds the capture back until the m_beforeCapture hook calls its continuation; with no hook the
// capture runs straight away. The hook has to make that call, or no outcome is delivered and the
// model stays busy until cancel().
OCRModel::Operation OCRModel::afterWithdrawal(Operation capture)
{
    const QPointer<OCRModel> self(this);
    return [self, capture = std::move(capture)](Progress progress, Cancellation cancellation, Deliver deliver) {
        if (!self || !self->m_beforeCapture)
            return capture(std::move(progress), std::move(cancellation), std::move(deliver));
        self->m_beforeCapture([capture, progress, cancellation, deliver] {
            // The hook may take a while, and a capture cancelled meanwhile must not take the
            // screen.
            if (cancellation->isCancelled())
                return deliver(OCRCancelled{});
            capture(progress, cancellation, deliver);
        });
    };
}

// True means that the work was queued, not that it succeeded. While busy, nothing changes. A wrong
// list, such as two files or a web address, sets an error and leaves the current text alone.
bool OCRModel::accept(const QList<QUrl>& urls)
{
    if (m_isBusy)
        return false;
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        setError(pierlane::message(OCRError::localImageRequired));
        return false;
    }
    const QUrl url = urls.front();
    const OCRModelChangeBatch batch(*this);
    setSourceName(QFileInfo(url.toLocalFile()).fileName());
    // Copied, so the queued operation does not reach back into the model. A missing recogniser is
    // delivered as a failure, not returned early, so that busy is cleared in the usual way.
    Recognizer recognizer = m_operations.recognizer;
    start([recognizer, url](Progress progress, Cancellation cancellation, Deliver deliver) {
        if (!recognizer)
            return deliver(OCRError::recognitionFailed);
        recognizer(url, std::move(progress), std::move(cancellation), std::move(deliver));
    });
    return true;
}

bool OCRModel::acceptDrop(const QMimeData& data)
{
    if (m_isBusy)
        return false;
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        setError(pierlane::message(OCRError::localImageRequired));
        return false;
    }
    // Only a URL of bounded size is taken in; a longer one is no path we
    // could open.
    const std::optional<QUrl> url =
        data.data(uriListType).size() <= droppedURLBytes ? std::optional<QUrl>(urls.front()) : std::nullopt;

    // From here on the URL alone is carried; the drop's QMimeData is not used after this function
    // returns.
    const OCRModelChangeBatch batch(*this);
    const QUuid token = replaceGeneration();
    setBusy(true);
    setError(std::nullopt);
    setMessage(QStringLiteral("Reading dropped image\u2026"));
    m_dropPending = true;
    // The drop's data has arrived with the drop; its reading is still
    // delivered after this event, where a cancel() in between wins.
    onMainThread(QPointer<OCRModel>(this), [token, url](OCRModel& model) {
        if (!model.isCurrent(token))
            return;
        const OCRModelChangeBatch batch(model);
        model.m_dropPending = false;
        // Busy has to be cleared before accept(), which refuses while it is set. The open batch
        // keeps the views from seeing the idle moment in between.
        model.setBusy(false);
        if (!url) {
            model.setError(pierlane::message(OCRError::localImageRequired));
            model.setMessage(QStringLiteral("The dropped image could not be opened."));
            return;
        }
        model.accept({*url});
    });
    return true;
}

void OCRModel::anticipateDrop(const QMimeData& data)
{
    if (m_isBusy)
        return;
    // The addresses only: each look at a drag's data from another
    // application asks that application for it again.
    const QList<QUrl> urls = data.urls();
    // A drag of two files, which acceptDrop() would refuse, does not load the engine.
    if (urls.size() == 1 && urls.front().isLocalFile())
        prepareRecognizer();
}

void OCRModel::chooseSource()
{
    if (m_isBusy)
        return;
    // The engine loads while the user looks for the image.
    prepareRecognizer();
    const OCRModelChangeBatch batch(*this);
    const QUuid token = replaceGeneration();
    // Kept so that dismissing the panel puts back the earlier message, for example that of a
    // result still on show.
    const QString remembered = m_message;
    setBusy(true);
    setMessage(QStringLiteral("Choosing image\u2026"));
    const QPointer<OCRModel> self(this);
    // The panel is held in a member so that cancel() can close it.
    m_sourcePanel = m_panels.chooseImage(
        QStringLiteral("Choose an image for text recognition"), [self, token, remembered](std::optional<QUrl> url) {
            if (!self || !self->isCurrent(token))
                return;
            const OCRModelChangeBatch batch(*self);
            self->m_sourcePanel.reset();
            self->setBusy(false);
            if (url)
                self->accept({*url});
            else
                self->setMessage(remembered);
        });
}

OCRModel::Operation OCRModel::regionCapture() const
{
    return [recognise = m_operations.regionRecognizer](Progress progress, Cancellation cancellation, Deliver deliver) {
        if (!recognise)
            return deliver(OCRError::captureFailed);
        recognise(std::move(progress), std::move(cancellation), std::move(deliver));
    };
}

void OCRModel::captureRegion()
{
    if (m_isBusy)
        return;
    // Missing access is reported here without asking for it; the shortcut and full-screen captures
    // go through shortcutCapture(), which can ask.
    if (!m_permission.allowed()) {
        setError(pierlane::message(OCRError::screenPermission));
        return;
    }
    const OCRModelChangeBatch batch(*this);
    setSourceName(screenRegionName);
    // start() leaves this flag alone. complete(), fail() and finish() read it to tell a capture
    // from a file.
    setCapturing(true);
    start(afterWithdrawal(regionCapture()));
    // start() has just set the reading message, so this one has to come after it. The operation is
    // still queued at this point, so no stage message can arrive in between.
    setMessage(QStringLiteral("Select a screen region. Press Escape to cancel."));
}

void OCRModel::captureRegionFromShortcut()
{
    // Access is not tested here: shortcutCapture() deals with it once the operation runs.
    if (m_isBusy || presentationMode())
        return;
    const OCRModelChangeBatch batch(*this);
    setSourceName(screenRegionName);
    setCapturing(true);
    start(shortcutCapture(afterWithdrawal(regionCapture())));
    setMessage(QStringLiteral("Select an area to copy its text. Escape cancels."));
}

void OCRModel::captureFullScreen(const OCRDisplayTarget& display)
{
    if (m_isBusy || presentationMode())
        return;
    const OCRModelChangeBatch batch(*this);
    setSourceName(display.name);
    setCapturing(true);
    // The recogniser and the display are copied into the operation, which runs after this call has
    // returned.
    DisplayRecognizer recognise = m_operations.displayRecognizer;
    start(shortcutCapture(
        afterWithdrawal([recognise, display](Progress progress, Cancellation cancellation, Deliver deliver) {
            if (!recognise)
                return deliver(OCRError::captureFailed);
            recognise(display, std::move(progress), std::move(cancellation), std::move(deliver));
        })));
    setMessage(QStringLiteral("Capturing display text on this computer\u2026"));
}

// Ends whatever is under way: a recognition, a pending drop or an open panel. The text is not
// touched, so cancelling the save panel keeps the recognised text, while a cancelled recognition
// has had its text cleared by start().
void OCRModel::cancel()
{
    // A file write is never interrupted.
    if (m_isSaving)
        return;
    bool wasCapturing = false;
    {
        const OCRModelChangeBatch batch(*this);
        replaceGeneration();
        if (m_task) {
            m_task->cancel();
            m_task.reset();
        }
        m_dropPending = false;
        // Their completions now find a stale token.
        if (auto panel = std::move(m_sourcePanel))
            panel->close();
        if (auto panel = std::move(m_savePanel))
            panel->close();
        wasCapturing = m_isCapturing;
        setBusy(false);
        setCapturing(false);
        setError(std::nullopt);
        setMessage(cancelledText);
    }
    // finish() stops at the replaced token and so does not make this call for a cancelled capture;
    // it is made here, after the batch, with the model idle.
    if (wasCapturing && m_onCaptureFinished)
        m_onCaptureFinished();
}

void OCRModel::copyText()
{
    if (!canExport())
        return;
    // One write replaces the content: the clipboard is never emptied first,
    // so a refused write leaves what the user had.
    const QByteArray bytes = m_text.toUtf8();
    // Both types carry the same bytes, so a program that asks for plain text with or without a
    // charset finds it.
    const bool written = m_pasteboard.write(
        {PasteboardItem{{QStringLiteral("text/plain;charset=utf-8"), bytes}, {QStringLiteral("text/plain"), bytes}}});
    if (written)
        setMessage(QStringLiteral("Text copied."));
    else
        setError(QStringLiteral("The clipboard could not be updated. Try again."));
}

void OCRModel::saveText()
{
    if (!canExport())
        return;
    // Taken now: later edits do not change what is written.
    const QByteArray bytes = m_text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: an é takes 2.
    if (bytes.size() > OCRLimits().textBytes) {
        setError(pierlane::message(OCRError::textTooLarge));
        return;
    }
    const OCRModelChangeBatch batch(*this);
    const QUuid token = replaceGeneration();
    const QString remembered = m_message;
    setBusy(true);
    setMessage(QStringLiteral("Choosing where to save\u2026"));
    const QPointer<OCRModel> self(this);
    m_savePanel = m_panels.chooseSaveDestination(
        QStringLiteral("Save recognized text"), QStringLiteral("recognized-text.txt"),
        [self, token, remembered, bytes](std::optional<QUrl> url) {
            if (!self || !self->isCurrent(token))
                return;
            const OCRModelChangeBatch batch(*self);
            self->m_savePanel.reset();
            if (!url || !self->m_operations.writeText) {
                self->setBusy(false);
                self->setMessage(remembered);
                return;
            }
            // From here until the writer answers, cancel() does nothing. The writer therefore has
            // to call back on failure too, since busy and saving are cleared in that callback.
            self->setSaving(true);
            self->setError(std::nullopt);
            self->setMessage(QStringLiteral("Saving text\u2026"));
            self->m_operations.writeText(*url, bytes, [self, token](bool written) {
                if (!self || !self->isCurrent(token))
                    return;
                const OCRModelChangeBatch batch(*self);
                self->setBusy(false);
                self->setSaving(false);
                if (written) {
                    self->setMessage(QStringLiteral("Text saved."));
                } else {
                    // The text is still there and busy is cleared, so the user can save again.
                    self->setError(pierlane::message(OCRError::saveFailed));
                    self->setMessage(QStringLiteral("Save did not finish."));
                }
            });
        });
}

void OCRModel::markShortcutReviewNeeded()
{
    // With no result, or with an error on show, the message stays, so the notice does not hide why
    // a recognition failed.
    if (!m_hasResult || m_error)
        return;
    setMessage(QStringLiteral("Your clipboard changed during recognition. Review the result and choose Copy."));
}

} // namespace pierlane
