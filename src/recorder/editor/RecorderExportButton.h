#pragma once

// The export menu at the end of the editor's preview toolbar: the export's
// resolution and frame rate, each a set of choices with the edit's current
// value checked, and "Export MP4…", which asks for the destination and
// starts the export. The two choices are part of the edit (its export
// settings: an undo step, kept in the project). The whole menu is disabled
// while the editor is busy or its trim is not a valid range, so also with
// nothing loaded; during an export its title says so.

#include "recorder/project/RecorderExportSettings.h"

#include <QToolButton>

class QAction;
class QMenu;

namespace pierlane {

class VideoEditModel;

class RecorderExportButton : public QToolButton {
    Q_OBJECT

public:
    static inline const QString idleTitle = QStringLiteral("Export");
    static inline const QString exportingTitle = QStringLiteral("Exporting\u2026");
    static inline const QString helpText = QStringLiteral("Export the edited timeline as a new MP4 copy");
    static inline const QString exportTitle = QStringLiteral("Export MP4\u2026");

    // `model` outlives the button.
    explicit RecorderExportButton(VideoEditModel& model, QWidget* parent = nullptr);
    ~RecorderExportButton() override;

    // The pull-down's parts: the two choice menus and the export item.
    QMenu* resolutionMenu() const { return m_resolutionMenu; }
    QMenu* frameRateMenu() const { return m_frameRateMenu; }
    QAction* exportAction() const { return m_export; }

    // The choices' labels.
    static QString label(RecorderExportSettings::Resolution resolution);
    static QString label(RecorderExportSettings::FrameRate frameRate);

private:
    void refresh();

    VideoEditModel& m_model;
    QMenu* m_menu = nullptr;
    QMenu* m_resolutionMenu = nullptr;
    QMenu* m_frameRateMenu = nullptr;
    QAction* m_export = nullptr;
};

} // namespace pierlane
