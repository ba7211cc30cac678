#pragma once

// The output volume face: a speaker button that mutes and unmutes, beside a
// slider bound to the kit's volume. Both show only what the kit publishes,
// which is what the sound server reported back.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QSlider;

namespace pierlane {

class UtilityKit;

class UtilityVolumeFace : public QWidget {
    Q_OBJECT
public:
    static constexpr double speakerSize = 16;
    static constexpr int sliderSteps = 1000;

    UtilityVolumeFace(UtilityKit* kit, WidgetMetrics metrics, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);

    QAbstractButton* speaker() const { return m_speaker; }
    QSlider* slider() const { return m_slider; }
    // The speaker's symbol for the kit's state: crossed out while muted or
    // at zero.
    static QString speakerSymbol(double volume, bool muted);

private:
    void follow();

    QPointer<UtilityKit> m_kit;
    WidgetEnvironment m_environment;
    QAbstractButton* m_speaker = nullptr;
    QSlider* m_slider = nullptr;
    // The slider is being set from the kit: no change goes back.
    bool m_following = false;
};

} // namespace pierlane
