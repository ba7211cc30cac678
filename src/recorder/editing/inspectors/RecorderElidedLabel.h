#pragma once

// One line of text that is cut short with an ellipsis at its end when the
// room it is given is too narrow; the whole text stays its tool tip.

#include <QLabel>

namespace pierlane {

class RecorderElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit RecorderElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The whole text.
    QString fullText() const { return m_full; }
    void setFullText(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
};

} // namespace pierlane
