#include "widgets/UtilityVolumeFace.h"

#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/utility/UtilityKit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QSlider>

#include <cmath>

namespace pierlane {

namespace {

// The speaker button: its symbol in the accent the kit's state gives.
class VolumeSpeakerButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QString symbol;
    QColor ink;
    QSize sizeHint() const override { return QSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolCatalog::paint(painter, QRectF(rect()), symbol, UtilityVolumeFace::speakerSize, ink);
    }
};

// A click on the slider's track puts the knob under the pointer, as the
// desktop's volume sliders do, instead of paging a step towards it; the knob
// can then be dragged on from there.
class TrackJumpStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        if (hint == QStyle::SH_Slider_PageSetButtons)
            return Qt::NoButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

UtilityVolumeFace::UtilityVolumeFace(UtilityKit* kit, WidgetMetrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
{
    setObjectName(QStringLiteral("VolumeWidget"));
    resize(int(std::ceil(metrics.width)), int(std::ceil(metrics.height)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* speaker = new VolumeSpeakerButton(this);
    speaker->setFocusPolicy(Qt::TabFocus);
    m_speaker = speaker;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, sliderSteps);
    m_slider->setAccessibleName(QStringLiteral("Output volume"));
    m_slider->setFocusPolicy(Qt::TabFocus);
    auto* jump = new TrackJumpStyle;
    jump->setParent(m_slider);
    m_slider->setStyle(jump);
    row->addWidget(m_speaker, 0, Qt::AlignVCenter);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);

    connect(m_speaker, &QAbstractButton::clicked, this, [this] {
        if (m_kit && !m_environment.widgetSnapshot)
            m_kit->toggleMute();
    });
    connect(m_slider, &QSlider::sliderReleased, this, &UtilityVolumeFace::follow);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_following || !m_kit || m_environment.widgetSnapshot)
            return;
        m_kit->setVolume(double(value) / sliderSteps);
    });
    if (m_kit) {
        connect(m_kit, &UtilityKit::togglesChanged, this, &UtilityVolumeFace::follow);
        // A refused change publishes its failure, not a new level: the
        // slider goes back to where the server still is.
        connect(m_kit, &UtilityKit::textsChanged, this, &UtilityVolumeFace::follow);
    }
    follow();
}

QString UtilityVolumeFace::speakerSymbol(double volume, bool muted)
{
    return muted || volume == 0 ? QStringLiteral("speaker.slash") : QStringLiteral("speaker.wave.2");
}

void UtilityVolumeFace::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    // The style draws the track from the palette's ground: on a light dock
    // it takes the scheme's secondary ink, so that it reads there as it
    // does in the dark one.
    QPalette colours = palette();
    if (!environment.darkAppearance) {
        colours.setColor(QPalette::Window, WidgetStyle::secondary(false));
        colours.setColor(QPalette::Button, WidgetStyle::secondary(false));
    }
    m_slider->setPalette(colours);
}

void UtilityVolumeFace::follow()
{
    const double volume = m_kit ? m_kit->volume() : 0.5;
    const bool muted = m_kit && m_kit->muted();
    auto* speaker = static_cast<VolumeSpeakerButton*>(m_speaker);
    speaker->symbol = speakerSymbol(volume, muted);
    speaker->ink = muted ? WidgetStyle::orange() : WidgetStyle::blue();
    speaker->setAccessibleName(muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"));
    speaker->update();
    // A change the sound server refused says so on the face until one
    // succeeds.
    const QString failure = m_kit ? m_kit->actionStatus(UtilityKit::Action::volume) : QString();
    setToolTip(failure);
    setAccessibleDescription(failure);
    // Under the user's finger the slider keeps its place; it follows the
    // server once let go.
    if (m_slider->isSliderDown())
        return;
    m_following = true;
    m_slider->setValue(int(std::lround(std::clamp(volume, 0.0, 1.0) * sliderSteps)));
    m_following = false;
}

} // namespace pierlane
