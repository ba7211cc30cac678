/*
 * Builds a vertical stack of three rows, the scene chips, the filmstrip and the command buttons,
 * and ties it to one VideoEditModel. Clicks go straight to the model, and nothing here updates the
 * widgets in answer to a click. The model's changed signal runs refresh, which matches the chips
 * to the clips and recomputes which commands are enabled. Appearance changes take a separate path
 * that recolours the command labels and repaints the background. The model and the appearance are
 * held by reference, so both must outlive the strip.
 */
#include "recorder/editor/RecorderLayerTimeline.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/RecorderSceneChip.h"
#include "recorder/editor/VideoEditFilmstrip.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

QPushButton* command(QWidget* parent, const QString& label, const char* name)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFont(RecorderStyle::caption());
    // Tab can reach the button, but a click does not take keyboard focus away from the widget that
    // has it.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

RecorderLayerTimeline::RecorderLayerTimeline(VideoEditModel& model, SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
{
    setObjectName(QStringLiteral("recorder.scenes"));
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The chips scroll sideways within their row; the row never wraps.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("recorder.scenes.row"));
    m_scroll->setFixedHeight(sceneRowHeight);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget grows to the viewport's width, so the trailing stretch can hold a few
    // chips to the left; once the chips need more width than that, the row scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(chips);
    m_chipRow->setContentsMargins(16, 6, 16, 6);
    m_chipRow->setSpacing(8);
    m_chipRow->addStretch(1);
    m_scroll->setWidget(chips);
    // The strip's chrome shows through the row (the scroll area fills its
    // content's background unless told otherwise).
    m_scroll->setAutoFillBackground(false);
    // setWidget switches background filling on for the widget it takes, so this has to come after
    // it.
    chips->setAutoFillBackground(false);
    column->addWidget(m_scroll);

    auto* film = new QHBoxLayout;
    film->setContentsMargins(16, 0, 16, 0);
    m_filmstrip = new VideoEditFilmstrip(m_model, m_appearance, 64, this);
    film->addWidget(m_filmstrip);
    column->addLayout(film);

    auto* commands = new QHBoxLayout;
    commands->setContentsMargins(16, 8, 16, 8);
    commands->setSpacing(10);
    m_split = command(this, QStringLiteral("Split at playhead"), "recorder.scenes.split");
    connect(m_split, &QPushButton::clicked, this, [this] { m_model.splitScene(); });
    m_earlier = command(this, QStringLiteral("Earlier"), "recorder.scenes.earlier");
    connect(m_earlier, &QPushButton::clicked, this, [this] { m_model.moveSelectedScene(-1); });
    m_later = command(this, QStringLiteral("Later"), "recorder.scenes.later");
    connect(m_later, &QPushButton::clicked, this, [this] { m_model.moveSelectedScene(1); });
    m_remove = command(this, QStringLiteral("Remove scene"), "recorder.scenes.remove");
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // The selection is read at click time, and with none the click does nothing.
        if (const std::optional<QUuid> selected = m_model.selectedClipID())
            m_model.removeScene(*selected);
    });
    m_resetTrim = command(this, QStringLiteral("Reset trim"), "recorder.scenes.resetTrim");
    connect(m_resetTrim, &QPushButton::clicked, this, [this] { m_model.resetTrim(); });
    for (QPushButton* button : {m_split, m_earlier, m_later, m_remove})
        commands->addWidget(button);
    commands->addStretch(1);
    commands->addWidget(m_resetTrim);
    column->addLayout(commands);
    // Takes up whatever height the rows leave in the fixed strip, so they stay packed at the top.
    column->addStretch(1);

    connect(&m_model, &VideoEditModel::changed, this, &RecorderLayerTimeline::refresh);
    const auto restyle = [this] {
        // The commands' labels in the appearance's text colours.
        const bool dark = m_appearance.dark();
        QPalette palette = m_split->palette();
        // Active and inactive share one colour, so the labels do not change when the window loses
        // focus; only disabled commands look fainter.
        palette.setColor(QPalette::Active, QPalette::ButtonText, WidgetStyle::primary(dark));
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, WidgetStyle::primary(dark));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, WidgetStyle::tertiary(dark));
        for (QPushButton* button : {m_split, m_earlier, m_later, m_remove, m_resetTrim})
            button->setPalette(palette);
        update();
    };
    // The signal reports later changes only, so the first colours are set by hand.
    restyle();
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, restyle);
    refresh();
}

RecorderLayerTimeline::~RecorderLayerTimeline() = default;

void RecorderLayerTimeline::selectScene(qsizetype index)
{
    const auto& clips = m_model.clips();
    if (index < 0 || index >= qsizetype(clips.size()))
        return;
    // Copied out of the list, so the id stays usable whatever the selection calls below do to the
    // clips.
    const QUuid id = clips[size_t(index)].id;
    m_model.clearLayerSelection();
    m_model.setSelectedClipID(id);
    // The start time comes from the timeline segment carrying the clip's id, not from the clip. If
    // no segment matches, the scene stays selected and the playhead does not move.
    for (const RecorderTimelineSegment& segment : m_model.timelineSegments()) {
        if (segment.clipID == id) {
            m_model.seek(segment.timelineStart, false);
            break;
        }
    }
}

// Chips are added and deleted only at the end, because a chip keeps the index it was made with.
// With 3 chips and 5 clips, chips 3 and 4 are added; with 2 clips, chip 2 is deleted. A reorder
// leaves the chips in place, and their own refresh follows the scene now at that index.
void RecorderLayerTimeline::refresh()
{
    setEnabled(!m_model.isBusy());
    const qsizetype count = qsizetype(m_model.clips().size());
    while (qsizetype(m_chips.size()) > count) {
        delete m_chips.back();
        m_chips.pop_back();
    }
    while (qsizetype(m_chips.size()) < count) {
        const qsizetype index = qsizetype(m_chips.size());
        auto* chip = new RecorderSceneChip(m_model, m_appearance, index, [this, index] { selectScene(index); },
                                           m_scroll->widget());
        // Before the row's closing stretch.
        m_chipRow->insertWidget(m_chipRow->count() - 1, chip, 0, Qt::AlignVCenter);
        m_chips.push_back(chip);
    }
    for (RecorderSceneChip* chip : m_chips)
        chip->refresh();

    m_split->setEnabled(m_model.canSplitSelectedScene());
    m_earlier->setEnabled(m_model.canMoveSelectedScene(-1));
    m_later->setEnabled(m_model.canMoveSelectedScene(1));
    // The last remaining scene cannot be removed: with one clip the button stays disabled even
    // when that clip is selected.
    m_remove->setEnabled(count >= 2 && m_model.selectedClipID().has_value());
    m_resetTrim->setEnabled(m_model.hasTrim());
}

void RecorderLayerTimeline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), RecorderStyle::chrome().resolve(m_appearance.dark()));
}

} // namespace pierlane
