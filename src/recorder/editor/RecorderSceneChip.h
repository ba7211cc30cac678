#pragma once

// One scene's chip in the scene strip: "Scene N · file name" over the
// scene's length on the timeline and its speed, on the selection tint while
// it is the model's selected scene. It reads its scene from the model each
// time it is drawn, by its place in the play order; a click runs the
// strip's selection.

#include <QAbstractButton>

#include <functional>

namespace pierlane {

class SystemAppearance;
class VideoEditModel;
struct RecorderClip;

class RecorderSceneChip : public QAbstractButton {
    Q_OBJECT

public:
    // The widest the first line is drawn; longer names are cut.
    static constexpr int textWidth = 190;

    RecorderSceneChip(VideoEditModel& model, SystemAppearance& appearance, qsizetype index,
                      std::function<void()> action, QWidget* parent = nullptr);

    // The two lines of the scene at `index` (counted from 0).
    static QString title(const RecorderClip& clip, qsizetype index);
    static QString detail(const RecorderClip& clip);

    qsizetype index() const { return m_index; }
    bool selected() const;
    // Follows the model: texts, selection, size.
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const RecorderClip* clip() const;

    VideoEditModel& m_model;
    SystemAppearance& m_appearance;
    qsizetype m_index;
    bool m_wasSelected = false;
};

} // namespace pierlane
