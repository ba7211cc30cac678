#pragma once

// The key cap that shows a keyboard shortcut beside a control ("Ctrl+F"):
// the label in a small monospaced face on a faint rounded cap. It keeps its
// natural size (a long label widens it, nothing is cut) and is left out of
// what screen readers see, since the control it sits by names the shortcut.

#include <QWidget>

namespace pierlane {

class SettingsKeycap : public QWidget {
    Q_OBJECT
public:
    static constexpr int capHeight = 20;
    static constexpr int horizontalPadding = 5;
    static constexpr double cornerRadius = 3;

    explicit SettingsKeycap(const QString& label, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
};

} // namespace pierlane
