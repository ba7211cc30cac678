#pragma once

// A switch-style toggle at small control size: its title on the leading side,
// the switch on the trailing side. Checkable; toggled() reports user changes
// and setChecked() changes.

#include <QAbstractButton>

namespace pierlane {

class SettingsToggle : public QAbstractButton {
    Q_OBJECT

public:
    explicit SettingsToggle(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the title is drawn (elided when it does not fit).
    QRectF labelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF switchRect() const;
};

} // namespace pierlane
