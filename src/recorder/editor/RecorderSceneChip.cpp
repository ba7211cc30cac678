/*
 * Draws one scene of the model as a two-line button and reports its selection to screen readers.
 * The chip keeps only an index and looks the scene up again for each text, size and paint, so a
 * changed list needs no copying. The owner has to call refresh after a model change, since the
 * chip listens only to the appearance. An index past the end of the list gives a blank chip of
 * bare padding.
 */
#include "recorder/editor/RecorderSceneChip.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace pierlane {

namespace {

constexpr int padding = 8;
constexpr int lineSpacing = 3;

} // namespace

RecorderSceneChip::RecorderSceneChip(VideoEditModel& model, SystemAppearance& appearance, qsizetype index,
                                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_index(index)
{
    // Screen readers hear which chip is the selected scene.
    exposeSelectionToAccessibility(
        QString::fromLatin1(staticMetaObject.className()),
        {QAccessible::Button,
         [](const QWidget* widget) { return static_cast<const RecorderSceneChip*>(widget)->selected(); }, true});
    setFont(RecorderStyle::caption());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without an action the chip can still be clicked, but nothing is connected to it.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

QString RecorderSceneChip::title(const RecorderClip& clip, qsizetype index)
{
    // The index counts from 0 and the label from 1, so index 0 reads "Scene 1". The file name is
    // put in last, so a percent sign in it can't be taken for a place marker.
    return QStringLiteral("Scene %1 \u00B7 %2").arg(qlonglong(index + 1)).arg(QFileInfo(clip.sourceURL.path()).fileName());
}

QString RecorderSceneChip::detail(const RecorderClip& clip)
{
    // The length is the time on the timeline, after the speed: a clip from 2 s to 8 s at speed 2
    // lasts 3 s and shows 2.00 as its speed.
    return RecorderStyle::timecode((clip.end - clip.start) / clip.speed) + QStringLiteral(" \u00B7 ")
        + QString::number(clip.speed, 'f', 2) + QStringLiteral("\u00D7");
}

// Returns null when the index no longer fits the list. The pointer aims into the model's list, so
// callers use it at once and don't keep it across a change.
const RecorderClip* RecorderSceneChip::clip() const
{
    const auto& clips = m_model.clips();
    return m_index >= 0 && m_index < qsizetype(clips.size()) ? &clips[size_t(m_index)] : nullptr;
}

bool RecorderSceneChip::selected() const
{
    const RecorderClip* scene = clip();
    return scene && m_model.selectedClipID() == scene->id;
}

void RecorderSceneChip::refresh()
{
    const RecorderClip* scene = clip();
    setAccessibleName(scene ? title(*scene, m_index) : QString());
    setAccessibleDescription(scene ? detail(*scene) : QString());
    // Announces only a real change, so repeated refreshes stay quiet. The flag starts false, so a
    // chip made for the selected scene announces itself in its constructor.
    if (const bool now = selected(); now != m_wasSelected) {
        m_wasSelected = now;
        announceSelectionChange(this);
    }
    // The size hint depends on the texts, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize RecorderSceneChip::sizeHint() const
{
    const RecorderClip* scene = clip();
    if (!scene)
        return QSize(2 * padding, 2 * padding);
    const QFontMetrics metrics(font());
    // Only the title is held to textWidth; a wider second line widens the chip.
    const int first = std::min(metrics.horizontalAdvance(title(*scene, m_index)), textWidth);
    const int second = metrics.horizontalAdvance(detail(*scene));
    return QSize(std::max(first, second) + 2 * padding, 2 * metrics.height() + lineSpacing + 2 * padding);
}

void RecorderSceneChip::paintEvent(QPaintEvent*)
{
    const RecorderClip* scene = clip();
    if (!scene)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_appearance.dark();
    p.setPen(Qt::NoPen);
    p.setBrush(selected() ? WidgetStyle::withOpacity(RecorderStyle::selection(), 0.15) : RecorderStyle::inset().resolve(dark));
    p.drawRoundedRect(QRectF(rect()), 6, 6);

    const QFontMetrics metrics(font());
    const QRect first(padding, padding, std::min(width() - 2 * padding, textWidth), metrics.height());
    // QRect's bottom is the last row inside it, hence the extra 1. With a text height of 14 the
    // first line fills rows 8 to 21 and the second starts at 25, which adds up to the 47 of
    // sizeHint.
    const QRect second(padding, first.bottom() + 1 + lineSpacing, width() - 2 * padding, metrics.height());
    QColor primary = WidgetStyle::primary(dark);
    QColor secondary = WidgetStyle::secondary(dark);
    if (!isEnabled()) {
        primary.setAlphaF(primary.alphaF() * 0.5f);
        secondary.setAlphaF(secondary.alphaF() * 0.5f);
    }
    p.setPen(primary);
    // Cut only a title wider than its line: Qt's elision also cuts a text
    // exactly as wide as its whole-point advance.
    const QString name = title(*scene, m_index);
    p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
               metrics.horizontalAdvance(name) <= first.width() ? name
                                                                : metrics.elidedText(name, Qt::ElideRight, first.width()));
    p.setPen(secondary);
    p.drawText(second, Qt::AlignLeft | Qt::AlignVCenter, detail(*scene));
}

} // namespace pierlane
