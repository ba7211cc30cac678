#pragma once

// The icon used throughout the dock, notch, settings and tool views: a square
// of `size` points drawing its symbol through SymbolCatalog (the application's
// own glyph for a name it knows, otherwise the desktop icon theme's image).
// Either way it takes the widget's foreground colour and is hidden from
// accessibility (the control around it carries the label).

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
