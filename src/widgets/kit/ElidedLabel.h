#pragma once

// A one-line label that may be narrower than its text: what does not fit is
// given up at the start, middle or end as `mode` says. `text()` stays the
// whole text, which is what screen readers read.

#include <QLabel>

namespace pierlane {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

} // namespace pierlane
