#pragma once

// The one model behind text recognition: the window's views show its fields
// and call its operations, the window controller drives its screen captures.
// It turns one source at a time into text (a file handed in, a dropped file,
// an image chosen in the open panel, a whole display, a dragged area), shows
// each step as a status message, copies the text to the clipboard and saves
// it as a new plain-text file.
//
// The model owns the request lifecycle, not the work: recognition, capture,
// region selection, the access check, the file panels and the file write are
// injected, so the lifecycle runs in tests over in-memory stand-ins. Every
// request replaces the generation; every late answer (a result, a progress
// stage, a closed panel, a finished write) first compares its token with the
// current one and is dropped when it is stale. Main thread only.

#include "foundation/TaskCancellation.h"
#include "tools/ocr/OCRDisplayTarget.h"
#include "tools/ocr/OCRService.h"
#include "tools/ocr/OCRValues.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace pierlane {

class OCRScreenCapture;
class Pasteboard;
class ScreenCapturePermission;

// A file panel while it is shown. Closing it ends it as cancelled; its
// completion may still run and then finds a stale token.
class OCRFilePanel {
public:
    virtual ~OCRFilePanel() = default;
    virtual void close() = 0;
};

// The open and save panels, shown on their own (not as sheets). Each answers
// once, on the main thread, with the chosen file or nothing when the user
// gave up.
class OCRFilePanels {
public:
    using Chosen = std::function<void(std::optional<QUrl>)>;
    virtual ~OCRFilePanels() = default;
    // One image file, no folders.
    virtual std::unique_ptr<OCRFilePanel> chooseImage(const QString& title, Chosen chosen) = 0;
    // A new plain-text file; `proposedName` is filled in.
    virtual std::unique_ptr<OCRFilePanel> chooseSaveDestination(const QString& title, const QString& proposedName,
                                                                Chosen chosen) = 0;
};

class OCRModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)

public:
    // Called with each stage as it begins, from any thread.
    using Progress = OCRService::Progress;
    // Called once with the outcome, on the main thread.
    using Deliver = OCRService::Deliver;
    using Cancellation = std::shared_ptr<TaskCancellation>;

    // Recognises an image file.
    using Recognizer = std::function<void(const QUrl& url, Progress, Cancellation, Deliver)>;
    // Captures and recognises one whole display.
    using DisplayRecognizer = std::function<void(const OCRDisplayTarget& display, Progress, Cancellation, Deliver)>;
    // Lets the user select an area, then captures and recognises it.
    using RegionRecognizer = std::function<void(Progress, Cancellation, Deliver)>;
    // Confirms screen access before a shortcut capture: true to go ahead,
    // false or a failure to refuse. Answers on the main thread.
    using ScreenAccess = std::function<void(Cancellation, std::function<void(OCROutcome<bool>)> answer)>;
    // The user's area for a capture, or the cancellation (Escape, a click).
    using RegionSelect = std::function<void(Cancellation, std::function<void(OCROutcome<OCRScreenSelection>)> chosen)>;
    // Starts making the recogniser ready for a read to come and returns at
    // once (the engine loads on a thread of its own).
    using Preparation = std::function<void()>;
    // Writes `bytes` as the new file `destination` off the main thread;
    // answers on the main thread whether it was written.
    using TextWriter = std::function<void(const QUrl& destination, const QByteArray& bytes,
                                          std::function<void(bool written)> done)>;

    // What the model does its work with. The composition root fills every
    // member from the services it owns (the defaults below); a test gives
    // in-memory stand-ins. A missing presentation-mode reader means it is off.
    struct Operations {
        Recognizer recognizer;
        DisplayRecognizer displayRecognizer;
        RegionRecognizer regionRecognizer;
        // Run while the open panel is shown and while a drag of one file is
        // over the window, so that the read after the choice or the drop
        // waits only for the reading; absent: the read loads the engine.
        Preparation prepare;
        ScreenAccess screenAccess;
        TextWriter writeText;
        std::function<bool()> presentationMode;
    };

    OCRModel(ScreenCapturePermission& permission, Pasteboard& pasteboard, OCRFilePanels& panels,
             Operations operations, QObject* parent = nullptr);
    // Cancels the running request; nothing is delivered afterwards.
    ~OCRModel() override;

    // The defaults. `service` recognises files with the standard limits.
    static Recognizer serviceRecognizer(OCRService& service);
    // The recogniser of `service` made ready (OCRService::prepare()).
    static Preparation servicePreparation(OCRService& service);
    // The display's whole frame as the selection, with only that display.
    static DisplayRecognizer screenRecognizer(OCRScreenCapture& capture);
    // The user's area from `select`, then captured by `capture`.
    static RegionRecognizer regionRecognizer(OCRScreenCapture& capture, RegionSelect select);
    // True at once while `permission` allows; otherwise the permission's
    // full check decides, and a refusal is screenPermission.
    static ScreenAccess permissionAccess(ScreenCapturePermission& permission);
    // A new file through a private temporary file in its folder, never
    // replacing one that exists, written on a worker thread.
    static TextWriter newFileWriter();

    // The fields; each change emits changed() once.
    const QString& text() const { return m_text; }
    // What was read: the file's name, the display's name or "Screen region".
    const std::optional<QString>& sourceName() const { return m_sourceName; }
    // The processed image's size, "W × H processed pixels".
    const std::optional<QString>& dimensions() const { return m_dimensions; }
    const QString& message() const { return m_message; }
    // The sentence of the last failure.
    const std::optional<QString>& error() const { return m_error; }
    bool isBusy() const { return m_isBusy; }
    bool isCapturing() const { return m_isCapturing; }
    bool isSaving() const { return m_isSaving; }
    bool hasResult() const { return m_hasResult; }
    // Not busy and the text has more than white space.
    bool canExport() const;
    ScreenCapturePermission& permission() const { return m_permission; }
    const OCRGeneration& generation() const { return m_generation; }

    // The window's editor writes the text.
    void setText(const QString& text);

    // Called after every screen capture ends, whichever way; the window
    // controller decides then what follows.
    void setOnCaptureFinished(std::function<void()> action) { m_onCaptureFinished = std::move(action); }
    // Called before a screen capture looks at the screen, with what to run
    // once our own windows are off it; set by the window controller, which
    // withdraws its window for the capture.
    using Ready = std::function<void()>;
    void setBeforeCapture(std::function<void(Ready ready)> step) { m_beforeCapture = std::move(step); }

    // Recognises one local image file; false (and the local-image sentence
    // for anything but one file URL) when nothing started.
    bool accept(const QList<QUrl>& urls);
    // Reads a drop of exactly one file URL; false when refused.
    bool acceptDrop(const QMimeData& data);
    // A drag has come over the window: one of exactly one local file, while
    // the model is idle, starts making the recogniser ready. Nothing shown
    // changes.
    void anticipateDrop(const QMimeData& data);
    // Shows the open panel and recognises the chosen image.
    void chooseSource();
    // The window's own area capture; needs screen access up front.
    void captureRegion();
    // The dragged-area capture of the hot key and the menu.
    void captureRegionFromShortcut();
    // The whole-display capture of the hot key and the menu.
    void captureFullScreen(const OCRDisplayTarget& display);
    // Stops whatever runs, except a file write.
    void cancel();
    // Replaces the clipboard's content with the text in one write.
    void copyText();
    // Asks for a destination and writes the text there as a new file.
    void saveText();
    // The shortcut's result was not copied by itself: ask for a review.
    void markShortcutReviewNeeded();

signals:
    void changed();

private:
    using Operation = std::function<void(Progress, Cancellation, Deliver)>;

    QUuid replaceGeneration();
    bool isCurrent(const QUuid& token) const { return m_generation.current == token; }
    bool presentationMode() const;
    void prepareRecognizer() const;
    void start(Operation operation);
    void complete(const QUuid& token, OCROutcome<OCRResult> outcome);
    void fail(const QUuid& token, const std::variant<OCRError, OCRCancelled>& failure);
    void finish(const QUuid& token);
    Operation shortcutCapture(Operation recognise);
    Operation afterWithdrawal(Operation capture);
    Operation regionCapture() const;

    void setSourceName(const std::optional<QString>& value);
    void setDimensions(const std::optional<QString>& value);
    void setMessage(const QString& value);
    void setError(const std::optional<QString>& value);
    void setBusy(bool value);
    void setCapturing(bool value);
    void setSaving(bool value);
    void setHasResult(bool value);
    template <typename T>
    void assign(T& field, const T& value);
    void publish();
    friend class OCRModelChangeBatch;

    ScreenCapturePermission& m_permission;
    Pasteboard& m_pasteboard;
    OCRFilePanels& m_panels;
    Operations m_operations;

    QString m_text;
    std::optional<QString> m_sourceName;
    std::optional<QString> m_dimensions;
    QString m_message;
    std::optional<QString> m_error;
    bool m_isBusy = false;
    bool m_isCapturing = false;
    bool m_isSaving = false;
    bool m_hasResult = false;
    std::function<void()> m_onCaptureFinished;
    std::function<void(Ready)> m_beforeCapture;
    // The running recognition's cancellation; a write has none.
    Cancellation m_task;
    // The drop whose file URL is still being read.
    bool m_dropPending = false;
    std::unique_ptr<OCRFilePanel> m_sourcePanel;
    std::unique_ptr<OCRFilePanel> m_savePanel;
    OCRGeneration m_generation;
    // Changes of one step are announced together when the step ends.
    int m_batchDepth = 0;
    bool m_dirty = false;
};

} // namespace pierlane
