#pragma once

// The small indeterminate progress indicator of the desk tools' status
// lines: eight spokes in the text colour, fading round the circle, that turn
// one step every 80 ms while the spinner shows. Under Reduce Motion the
// spokes stand still. It takes the size it is given (16 x 16 by default).

#include <QWidget>

class QTimer;

namespace pierlane {

class SystemAppearance;

class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    static constexpr int spokes = 8;
    static constexpr int stepMilliseconds = 80;

    // `appearance` supplies Reduce Motion; it outlives the spinner.
    explicit ActivitySpinner(SystemAppearance& appearance, QWidget* parent = nullptr);

    // The spoke drawn strongest now, 0 ... spokes - 1.
    int phase() const { return m_phase; }
    bool isTurning() const;

    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    SystemAppearance& m_appearance;
    QTimer* m_timer = nullptr;
    int m_phase = 0;
};

} // namespace pierlane
