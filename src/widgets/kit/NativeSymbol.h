#pragma once

// A small decorative symbol of the native-looking windows: the named symbol
// through PierLaneIcon in a square of `size` points, in the foreground colour
// of its surroundings. It is hidden from accessibility: the control that
// shows it carries the label. The weight is the font weight around the
// symbol; theme symbols draw in their own weight.

#include "widgets/kit/PierLaneIcon.h"

#include <QFont>

namespace pierlane {

class NativeSymbol : public PierLaneIcon {
    Q_OBJECT

public:
    explicit NativeSymbol(const QString& name, double size, QFont::Weight weight = QFont::Normal,
                          QWidget* parent = nullptr);

    QString name() const { return symbol(); }
    QFont::Weight weight() const { return m_weight; }
    void setWeight(QFont::Weight weight);

private:
    QFont::Weight m_weight = QFont::Normal;
};

} // namespace pierlane
