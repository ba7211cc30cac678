#pragma once

// A value over its caption, leading-aligned, one line each: the value in
// medium weight at its given size in the primary text colour, the caption
// smaller in the secondary colour.

#include "widgets/kit/WidgetEnvironment.h"

#include <QFont>
#include <QString>
#include <QWidget>

namespace pierlane {

class Readout : public QWidget {
    Q_OBJECT
public:
    // From this value size on the caption uses the 11-point label font, below
    // it the 10-point caption font.
    static constexpr double largeSize = 20;
    static constexpr double spacing = 3;

    Readout(const QString& value, const QString& label, double size, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    QString label() const { return m_label; }
    void setLabel(const QString& label);
    double size() const { return m_size; }

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    QFont valueFont() const;
    QFont labelFont() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
    QString m_label;
    double m_size;
    WidgetEnvironment m_environment;
};

} // namespace pierlane
