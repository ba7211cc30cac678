/*
 * Paints the tray symbol beside the number of files on the shelf, the pair centred in the widget.
 * The number is either painted here or shown by a Readout child, as chosen once in the
 * constructor; refresh() runs on each shelfChanged and updates whichever is in use. symbolRect()
 * is the common basis for painting and for placing the readout.
 */
#include "widgets/FileShelfCounter.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/Readout.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>
#include <QResizeEvent>

namespace pierlane {

namespace {

const QString traySymbol = QStringLiteral("tray.full.fill");
constexpr double spacing = 10;

} // namespace

QFont FileShelfCounter::numberFont(double size)
{
    QFont font = NativeTypography::systemFont(size, QFont::DemiBold);
    // Tabular digits: the count does not jitter as it changes.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

FileShelfCounter::FileShelfCounter(DockStore& store, double metricsHeight, double width, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_metricsHeight(metricsHeight)
    , m_width(width)
{
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Worked out before refresh() because bareNumber decides here whether a readout is made; later
    // refreshes neither add nor remove it.
    m_counter = WidgetContent::shelfCounter(int(store.shelf().size()), metricsHeight, width);
    if (!m_counter.bareNumber)
        m_readout = new Readout(m_counter.text, QStringLiteral("Files"), m_counter.numberSize, this);
    connect(&store, &DockStore::shelfChanged, this, &FileShelfCounter::refresh);
    refresh();
}

void FileShelfCounter::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    if (m_readout)
        m_readout->setEnvironment(environment);
    update();
}

void FileShelfCounter::refresh()
{
    m_counter = WidgetContent::shelfCounter(int(m_store.shelf().size()), m_metricsHeight, m_width);
    if (m_readout) {
        m_readout->setValue(m_counter.text);
        m_readout->adjustSize();
    }
    // The widget keeps its size when the count changes, so Qt sends no resize event. This one
    // moves the readout, whose width may differ, for instance from 9 to 10 files.
    QResizeEvent event(size(), size());
    resizeEvent(&event);
    update();
}

// Centres symbol, gap and number as one group. With a symbol size of 20 and a number 34 wide, the
// total is 26 + 10 + 34 = 70, so in a width of 100 the symbol starts at 15 and the number at 51.
QRectF FileShelfCounter::symbolRect() const
{
    const double side = m_counter.symbolSize * 1.3;
    double numberWidth = 0;
    if (m_readout) {
        numberWidth = m_readout->sizeHint().width();
    } else {
        numberWidth = QFontMetricsF(numberFont(m_counter.numberSize)).horizontalAdvance(m_counter.text);
    }
    const double total = side + spacing + numberWidth;
    const double left = (width() - total) / 2;
    return QRectF(left, (height() - side) / 2, side, side);
}

void FileShelfCounter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_readout)
        return;
    const QRectF symbol = symbolRect();
    const QSize hint = m_readout->sizeHint();
    m_readout->setGeometry(int(symbol.right() + spacing), (height() - hint.height()) / 2, hint.width(), hint.height());
}

void FileShelfCounter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF symbol = symbolRect();
    SymbolCatalog::paint(painter, symbol, traySymbol, m_counter.symbolSize, WidgetStyle::blue());
    // The readout draws the number itself; painting it here as well would double it.
    if (m_readout)
        return;
    painter.setFont(numberFont(m_counter.numberSize));
    painter.setPen(WidgetStyle::primary(m_environment.darkAppearance));
    painter.drawText(QRectF(symbol.right() + spacing, 0, width() - symbol.right() - spacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_counter.text);
}

} // namespace pierlane
