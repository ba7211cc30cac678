#pragma once

// The state behind the image converter, shared by every surface that shows
// it (the dock's converter, the Tools settings page, the notch's file
// cards): the source, the target format, the last copy, the status line,
// the running stage, the busy states and the last error sentence. It asks
// for files through the converter's panels, runs each copy through the
// process's conversion service and follows its progress. Main thread only.

#include "tools/conversion/FileConversionValues.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>

namespace pierlane {

class FileConversionPanels;
class FileConversionService;
class FileReveal;
class ImageCodecs;
class TaskCancellation;

// What the model works through; all outlive it. Without a service every
// conversion fails as an unavailable encoder; without panels none is shown;
// without a reveal nothing is shown.
struct FileConversionModelServices {
    FileConversionService* service = nullptr;
    const ImageCodecs* codecs = nullptr;
    FileConversionPanels* panels = nullptr;
    FileReveal* reveal = nullptr;
};

class FileConversionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl source READ sourceUrl NOTIFY sourceChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)

public:
    using Services = FileConversionModelServices;

    explicit FileConversionModel(Services services = {}, QObject* parent = nullptr);
    ~FileConversionModel() override;

    const std::optional<QUrl>& source() const { return m_source; }
    QUrl sourceUrl() const { return m_source.value_or(QUrl()); }
    FileConversionFormat format() const { return m_format; }
    void setFormat(FileConversionFormat format);
    const std::optional<QUrl>& output() const { return m_output; }
    const QString& message() const { return m_message; }
    std::optional<FileConversionStage> stage() const { return m_stage; }
    bool isLoading() const { return m_isLoading; }
    bool isConverting() const { return m_isConverting; }
    bool isChoosingDestination() const { return m_isChoosingDestination; }
    bool isCancelling() const { return m_isCancelling; }
    const std::optional<QString>& error() const { return m_error; }

    bool isBusy() const { return m_isLoading || m_isConverting || m_isChoosingDestination; }
    // What this machine reads and writes now, in format order; PDF is
    // always in both.
    QList<FileConversionFormat> sources() const;
    QList<FileConversionFormat> destinations() const;
    // What this computer's codecs read and write now, asked anew.
    QList<FileConversionCapability> capabilities() const;

    // Takes the one local file in `urls` as the source; false, with the
    // error set, for anything else, and false without a change while busy.
    bool accept(const QList<QUrl>& urls);
    // The same for the URLs a drop carries, with the drop's sentence.
    bool acceptDrop(const QList<QUrl>& urls);
    void chooseSource();
    void chooseDestination();
    void convert(const FileConversionRequest::Destination& destination);
    void cancel();
    void reveal();

signals:
    void sourceChanged();
    void formatChanged();
    void outputChanged();
    void messageChanged();
    void stageChanged();
    void busyChanged();
    void cancellingChanged();
    void errorChanged();

private:
    struct Relay;
    using Outcome = FileConversionOutcome<FileConversionResult>;

    void setSource(std::optional<QUrl> source);
    void setOutput(std::optional<QUrl> output);
    void setMessage(const QString& message);
    void setStage(std::optional<FileConversionStage> stage);
    void setError(std::optional<QString> error);
    void setLoading(bool on);
    void setConverting(bool on);
    void setChoosingDestination(bool on);
    void setCancelling(bool on);
    void applyStage(const QUuid& generation, FileConversionStage stage);
    void finish(const QUuid& generation, const Outcome& outcome);
    void endConversion();

    Services m_services;
    std::optional<QUrl> m_source;
    FileConversionFormat m_format = FileConversionFormat::png;
    std::optional<QUrl> m_output;
    QString m_message;
    std::optional<FileConversionStage> m_stage;
    bool m_isLoading = false;
    bool m_isConverting = false;
    bool m_isChoosingDestination = false;
    bool m_isCancelling = false;
    std::optional<QString> m_error;
    std::shared_ptr<TaskCancellation> m_task;
    QUuid m_generation = QUuid::createUuid();
    // Identifies the panel that is up, so that an answer after the model's
    // end or for a replaced panel is ignored.
    QUuid m_panel;
    std::shared_ptr<Relay> m_relay;
};

} // namespace pierlane
