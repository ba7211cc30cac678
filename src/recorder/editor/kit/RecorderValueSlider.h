#pragma once

// A labelled slider of the inspectors: the title on the left of a small
// header, the value read out on its right (times a multiplier, in the user's
// locale, two fraction digits for a "×" suffix and none otherwise, then the
// suffix), and a continuous slider over the range under it, all on an inset
// rounded well. Every movement writes the new value through the binding at
// once; the start and the end of a drag are told to `editing`, so the owner
// can make one drag one step. The binding itself is never scaled.

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace pierlane {

class SystemAppearance;

class RecorderValueSlider : public QWidget {
    Q_OBJECT
public:
    // The value being edited, owned elsewhere, in model units.
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };
    struct Range {
        double lower = 0;
        double upper = 1;
    };

    static inline const QString timesSuffix = QStringLiteral("\u00D7");
    // The slider's positions: fine enough that a drag over any width of
    // screen reaches every pixel's value.
    static constexpr int positions = 100'000;
    static constexpr double fontSize = 11;
    static constexpr double cornerRadius = 8;

    // `appearance` gives the well's and the title's light or dark colours;
    // it outlives the slider.
    RecorderValueSlider(SystemAppearance& appearance, const QString& title, Binding value, Range range,
                        const QString& suffix, double multiplier = 1,
                        std::function<void(bool)> editing = {}, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    // The readout as shown now.
    QString readout() const;
    QSlider* slider() const { return m_slider; }
    QLabel* readoutLabel() const { return m_readout; }

    // Reads the binding again and shows it; writes nothing. The owner calls
    // it whenever the bound value may have changed.
    void refresh();

    // The readout's text for a value in model units.
    static QString readoutText(double value, double multiplier, const QString& suffix);
    // The slider position of a value, clamped to the range, and back.
    static int position(double value, Range range);
    static double value(int position, Range range);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void moved(int position);

    SystemAppearance& m_appearance;
    QString m_title;
    Binding m_value;
    Range m_range;
    QString m_suffix;
    double m_multiplier = 1;
    std::function<void(bool)> m_editing;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_readout = nullptr;
    QSlider* m_slider = nullptr;
    bool m_refreshing = false;
};

} // namespace pierlane
