#pragma once

// The recorder window's header row: the header actions, right-aligned, in
// a frame 148 points wide while a take is under way and 236 otherwise. It
// keeps the window's title, its represented file and its own visibility in
// step with the session's phase and the editor's recording: hidden with no
// take and nothing open. A new header view is made for every change of
// either, so an open "New recording" popover closes with it.

#include "recorder/window/RecorderWindowServices.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace pierlane {

class RecorderHeaderActions;
enum class RecordingPhase;

class RecorderCaptureToolbar : public QWidget {
    Q_OBJECT

public:
    static inline const QString actionsID = QStringLiteral("RecorderActions");
    static inline const QString itemLabel = QStringLiteral("Recording actions");

    // `window` is the recorder window whose title and file this row sets.
    RecorderCaptureToolbar(QWidget* window, const RecorderWindowServices& services, QWidget* parent = nullptr);

    // The title for a recording `source` in `phase`: "Recorder" during a
    // take or with nothing open, else the file name without its last
    // extension.
    static QString title(const std::optional<QUrl>& source, RecordingPhase phase);
    // The header's width in `phase`.
    static int headerWidth(RecordingPhase phase);

    RecorderHeaderActions* actions() const;

private:
    void apply();

    QPointer<QWidget> m_window;
    RecorderWindowServices m_services;
    QPointer<RecorderHeaderActions> m_actions;
    std::optional<QUrl> m_appliedSource;
    std::optional<RecordingPhase> m_appliedPhase;
};

} // namespace pierlane
