#pragma once

// The welcome tour's playback controls (previous, play or pause, next or
// set up, skip) and its segmented progress bar, one segment per scene that
// fills as the scene plays and jumps there when clicked. Both are rebuilt
// from the player's playback and act only through the actions they are
// given.

#include "onboarding/OnboardingPlayback.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace pierlane {

class OnboardingActionButton;
class SettingsPressButton;
class SystemAppearance;

class OnboardingTourControls : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> back;
        std::function<void()> togglePause;
        std::function<void()> next;
        std::function<void()> skip;
    };

    struct Sizes {
        int spacing;
        int symbolSize;
        QSize iconFrame;
        int skipFontSize;
        int skipHeight;
        static Sizes of(bool large);
    };

    OnboardingTourControls(SystemAppearance& appearance, bool narrow, bool large, Actions actions,
                           QWidget* parent = nullptr);

    void setPlayback(const OnboardingPlayback& playback);

    SettingsPressButton* previousButton() const { return m_previous; }
    SettingsPressButton* playPauseButton() const { return m_playPause; }
    OnboardingActionButton* nextButton() const { return m_next; }
    SettingsPressButton* skipButton() const { return m_skip; }

private:
    SettingsPressButton* icon(const QString& symbol, const QString& label, const std::function<void()>& action);

    SystemAppearance& m_appearance;
    Sizes m_sizes;
    SettingsPressButton* m_previous = nullptr;
    SettingsPressButton* m_playPause = nullptr;
    OnboardingActionButton* m_next = nullptr;
    SettingsPressButton* m_skip = nullptr;
};

class OnboardingProgressSegment : public QAbstractButton {
    Q_OBJECT
public:
    explicit OnboardingProgressSegment(QWidget* parent = nullptr);
    void set(double fill, bool selected);
    double fill() const { return m_fill; }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fill = 0;
    bool m_selected = false;
};

class OnboardingProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 4;
    static constexpr double segmentHeight = 12;

    explicit OnboardingProgressBar(std::function<void(int)> jump, QWidget* parent = nullptr);
    void setPlayback(const OnboardingPlayback& playback);
    QList<OnboardingProgressSegment*> segments() const { return m_segments; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::function<void(int)> m_jump;
    QList<OnboardingProgressSegment*> m_segments;
};

} // namespace pierlane
