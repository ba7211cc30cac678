#pragma once

// The state behind the Local utilities window: the chosen tool and time
// format, what the user typed, the chosen file, the last result or failure,
// the status line and the busy flags. One piece of work runs at a time on a
// worker thread; every invalidation renews the generation, and an outcome of
// an older generation is dropped. Main thread only.

#include "tools/desk/LocalUtility.h"

#include <QObject>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class MessageDigests;
class TaskCancellation;

// What the model asks of an open or save panel.
struct LocalUtilityPanelRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    QString title;
    QString message;
    QString proposedName; // save panels only
};

// A panel that is up; cancel() dismisses it (its end may still be reported).
class LocalUtilityPanel {
public:
    virtual ~LocalUtilityPanel() = default;
    virtual void cancel() = 0;
};

// Shows panels for the model: the window's sheets, or free-standing ones.
class LocalUtilityPanelHost {
public:
    virtual ~LocalUtilityPanelHost() = default;
    // Shows the panel of `request`; `done` is called once on the main thread
    // when it ends, with whether the user confirmed and the chosen file.
    virtual std::unique_ptr<LocalUtilityPanel> present(
        const LocalUtilityPanelRequest& request, std::function<void(bool confirmed, const QUrl& url)> done) = 0;
};

class LocalUtilityModel : public QObject {
    Q_OBJECT

public:
    // Runs one request on a worker thread; asks `cancellation` at its steps.
    using Operation = std::function<LocalUtilityOutcome(const LocalUtilityRequest&, const TaskCancellation& cancellation)>;
    // Writes a result's text to a new file on a worker thread; nothing on success.
    using SaveOperation = std::function<std::optional<LocalUtilityOutcome>(
        const QString& text, const QUrl& destination, const TaskCancellation& cancellation)>;

    // The tools of LocalUtilityService and LocalUtilityFileIO, the checksum
    // hashing with `digests` (which outlives the model).
    static Operation defaultOperation(MessageDigests& digests);
    static SaveOperation defaultSave();

    // Without `operation`, the tools above hashing with Qt's own digests.
    explicit LocalUtilityModel(Operation operation = {}, SaveOperation save = defaultSave(),
        QObject* parent = nullptr);
    ~LocalUtilityModel() override;

    LocalUtilityTool tool() const { return m_tool; }
    void setTool(LocalUtilityTool tool);
    LocalUtilityTimeFormat timeFormat() const { return m_timeFormat; }
    void setTimeFormat(LocalUtilityTimeFormat format);
    const QString& input() const { return m_input; }
    const QString& expectedDigest() const { return m_expectedDigest; }
    const std::optional<QUrl>& source() const { return m_source; }
    const std::optional<LocalUtilityResult>& result() const { return m_result; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& status() const { return m_status; }
    bool isWorking() const { return m_isWorking; }
    bool isSaving() const { return m_isSaving; }
    bool isChoosing() const { return m_isChoosing; }
    bool isBusy() const { return m_isWorking || m_isSaving || m_isChoosing; }
    bool canRun() const;

    void setInput(const QString& text);
    void setExpectedDigest(const QString& text);
    void selectSource(const QUrl& url);
    void clear();
    void run();
    void chooseSource(LocalUtilityPanelHost& host);
    void saveResult(LocalUtilityPanelHost& host);
    void invalidate();
    // The window's Cancel and close: invalidate(), then the status says the
    // inputs stayed as they were.
    void cancelKeepingInputs();

    // For the window: the error line and the status line.
    void setError(const std::optional<QString>& error);
    void setStatus(const QString& status);

    // The file name a result is proposed to be saved under.
    static QString proposedName(LocalUtilityTool tool);

signals:
    // Any observed field changed; sent once per operation, after the
    // operation has set every field it touches.
    void changed();

private:
    using Work = std::function<LocalUtilityOutcome(const TaskCancellation&)>;
    class ChangeBatch;
    void launch(bool saving, Work work);
    void apply(const QUuid& token, const LocalUtilityOutcome& outcome, bool saving);
    void finish();
    template <class T>
    void update(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        if (m_batchDepth > 0)
            m_changePending = true;
        else
            emit changed();
    }

    LocalUtilityTool m_tool = LocalUtilityTool::checksum;
    LocalUtilityTimeFormat m_timeFormat = LocalUtilityTimeFormat::seconds;
    QString m_input;
    QString m_expectedDigest;
    std::optional<QUrl> m_source;
    std::optional<LocalUtilityResult> m_result;
    std::optional<QString> m_error;
    QString m_status;
    bool m_isWorking = false;
    bool m_isSaving = false;
    bool m_isChoosing = false;
    QUuid m_generation = QUuid::createUuid();
    std::shared_ptr<TaskCancellation> m_worker;
    std::unique_ptr<LocalUtilityPanel> m_panel;
    std::unique_ptr<MessageDigests> m_ownDigests;
    Operation m_operation;
    SaveOperation m_save;
    // Inside an operation, changes are told once, when it ends: an observer
    // that redrew halfway through an edit (after the invalidation, before
    // the new text is stored) would put the old text back into the field
    // the user is typing in.
    int m_batchDepth = 0;
    bool m_changePending = false;
    // Last, so that it is gone, its workers finished, before anything else.
    QThreadPool m_pool;
};

} // namespace pierlane
