#pragma once

// The Intelligence tab of the editor's inspector: a scan of sampled frames
// for readable text (the model's), its progress and cancellation, its
// result line, and the moments it found, each with a jump of the playhead
// to it (without playing) and a button that makes it a camera focus point.
// A moment's time is where the edited timeline shows its frame; a moment
// the scenes leave out cannot be jumped to or focused. The tab keeps no
// state of its own and follows the model on every change.

#include "recorder/render/RecorderTextMoment.h"

#include <QUuid>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace pierlane {

class DeskToolActionButton;
class SystemAppearance;
class VideoEditModel;

class RecorderAssistInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 16;
    static constexpr int rowSpacing = 12;
    // Above this many seconds only the start of the video is scanned.
    static constexpr double longVideoSeconds = 300;
    // The most focus points an edit holds.
    static constexpr int focusPointLimit = 12;
    static constexpr int momentTextLines = 3;

    struct MomentRow {
        QUuid id;
        QWidget* row = nullptr;
        QLabel* text = nullptr;
        QPushButton* jump = nullptr;
        QPushButton* focus = nullptr;
    };

    // `model` and `appearance` outlive the tab.
    RecorderAssistInspector(SystemAppearance& appearance, VideoEditModel& model, QWidget* parent = nullptr);
    ~RecorderAssistInspector() override;

    DeskToolActionButton* scanButton() const { return m_scan; }
    QWidget* progressRow() const { return m_progress; }
    // Runs while it waits, unless Reduce Motion is on.
    QProgressBar* progressIndicator() const { return m_spinner; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* longVideoNote() const { return m_longNote; }
    QLabel* limitNote() const { return m_limitNote; }
    QLabel* statusLabel() const { return m_status; }
    QWidget* divider() const { return m_divider; }
    QLabel* listHeading() const { return m_heading; }
    const std::vector<MomentRow>& momentRows() const { return m_rows; }

    // "Text moments · 3".
    static QString listHeadingText(qsizetype count);

private:
    void follow();
    void rebuildRows();
    void refreshRows();
    void jump(const QUuid& id);
    void focus(const QUuid& id);
    std::optional<RecorderTextMoment> moment(const QUuid& id) const;
    bool added(const QUuid& id) const;

    SystemAppearance& m_appearance;
    VideoEditModel& m_model;
    QWidget* m_progress = nullptr;
    QProgressBar* m_spinner = nullptr;
    QPushButton* m_cancel = nullptr;
    DeskToolActionButton* m_scan = nullptr;
    QLabel* m_longNote = nullptr;
    QLabel* m_limitNote = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_divider = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    std::vector<MomentRow> m_rows;
    std::vector<QUuid> m_shownIDs;
};

} // namespace pierlane
