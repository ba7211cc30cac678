#pragma once

// The icon used throughout the dock, notch, settings and tool views: a square
// of `size` points that strokes the application's own glyph for a symbol name
// it knows, and otherwise draws the desktop icon theme's image for that
// symbol. Either way it takes the widget's foreground colour and is hidden
// from accessibility (the control around it carries the label).

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;
class QPen;

namespace pierlane {

class PierLaneIcon : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)

public:
    explicit PierLaneIcon(const QString& symbol = QString(), double size = 16, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    double size() const { return m_size; }
    void setSize(double size);

    // True when the symbol is drawn from the application's own glyphs.
    bool usesGlyph() const;

    // The glyph stroke for an icon of `size` points: width size / 12, round
    // caps and joins, miter limit 10.
    static QPen glyphPen(double size, const QColor& color);

    // The desktop icon theme's name for a symbol outside the glyph set, empty
    // when none is known.
    static QString themeIconName(const QString& symbol);
    // The theme image for `symbol` at `size` points and the given scale,
    // tinted with `color`; a null pixmap when the theme has none.
    static QPixmap systemImage(const QString& symbol, double size, qreal devicePixelRatio, const QColor& color);

    // Draws the icon for `symbol` in a `size` x `size` frame centred in
    // `rect`.
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size, const QColor& color);

    QSize sizeHint() const override;

signals:
    void symbolChanged(const QString& symbol);
    void sizeChanged(double size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    double m_size = 16;
};

} // namespace pierlane
