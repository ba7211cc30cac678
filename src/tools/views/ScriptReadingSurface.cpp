/*
 * Shows the script in one of two ways, chosen by the model's mode. In timed mode reflow() wraps
 * the script into m_lines and tells the model how far it can scroll, and paintEvent() draws those
 * lines at the timeline's offset; otherwise a child viewport covers the surface and draws the
 * text. placeLineItems() keeps invisible child widgets over the timed lines for screen readers.
 * Painting and placing both take their lines from renderedWindow(), so they agree, and both need
 * m_lines to be current, hence reflow() before refresh().
 */
#include "tools/views/ScriptReadingSurface.h"

#include "tools/script/TeleprompterModel.h"
#include "platform/SystemAppearance.h"
#include "tools/views/ScriptReaderStyle.h"
#include "tools/views/ScriptTextViewport.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// One timed line as screen readers meet it: static text named by the line.
class TimedLineItem : public QWidget {
public:
    explicit TimedLineItem(QWidget* parent)
        : QWidget(parent)
    {
        // The items lie over the painted text, so mouse events have to pass through them to the
        // surface.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
};

class TimedLineAccessible : public QAccessibleWidget {
public:
    explicit TimedLineAccessible(QWidget* item)
        : QAccessibleWidget(item, QAccessible::StaticText)
    {
    }
    // Exactly the line's text: an empty line has an empty name.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

// Qt asks this for other objects too, so it answers null for whatever isn't a timed line.
// TimedLineItem has no Q_OBJECT and thus no class name of its own, which is why the key is ignored
// and the type found by dynamic_cast.
QAccessibleInterface* timedLineAccessible(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* item = dynamic_cast<TimedLineItem*>(static_cast<QWidget*>(object)))
        return new TimedLineAccessible(item);
    return nullptr;
}

} // namespace

ScriptReadingSurface::ScriptReadingSurface(TeleprompterModel& model, SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_viewport(new ScriptTextViewport(this))
{
    // Qt's accessibility factories are process-wide plain functions.
    static const bool accessible = [] {
        QAccessible::installFactory(timedLineAccessible);
        return true;
    }();
    (void)accessible;
    setObjectName(QStringLiteral("PierLane.Script.ReadingSurface"));
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_model, &TeleprompterModel::scriptChanged, this, [this] {
        reflow();
        refresh();
    });
    connect(&m_model, &TeleprompterModel::settingsChanged, this, [this] {
        reflow();
        refresh();
    });
    connect(&m_model, &TeleprompterModel::spokenWordsChanged, this, &ScriptReadingSurface::refresh);
    // Scrolling changes only the offset, so the lines aren't wrapped again, just moved and
    // repainted.
    connect(&m_model, &TeleprompterModel::timelineChanged, this, [this] {
        placeLineItems();
        QWidget::update();
    });
    refresh();
}

// The text position just after the last spoken word: with two words spoken and the second at 6
// with length 5, it is 11. Once all words are spoken it is the end of the text, which takes in
// anything after the last word.
qsizetype ScriptReadingSurface::readingPosition(const TeleprompterModel& model)
{
    const std::vector<ScriptWord>& words = model.document().words;
    const int n = model.spokenWords();
    if (n < 1 || words.empty())
        return 0;
    if (size_t(n) >= words.size())
        return model.document().text.size();
    const ScriptTextRange& range = words[size_t(n - 1)].range;
    return range.location + range.length;
}

std::pair<int, int> ScriptReadingSurface::renderedWindow(double offset, double lineHeight, int lineCount)
{
    const int k = int(std::trunc(offset / lineHeight));
    const int c = int(std::floor(k / 12.0)) - 1;
    const int first = std::min(std::max(0, 12 * c), lineCount);
    const int end = std::max(first, std::min(lineCount, first + 36));
    return {first, end};
}

double ScriptReadingSurface::lineHeight() const
{
    return m_model.fontSize() + 8;
}

void ScriptReadingSurface::reflow()
{
    if (m_model.mode() != ScriptReadingMode::timed)
        return;
    // Replaced before setMaximumOffset(), since a timelineChanged sent from there would place
    // items from these lines at once.
    m_lines = ScriptVisualLine::wrap(m_model.script(), width(), m_model.fontSize());
    const double visibleHeight = std::min(double(height()), lineHeight() * m_model.visibleLines());
    // Stops the scroll with the last line at the bottom: 20 lines of 32 with 3 visible give 640 -
    // 96 = 544. A script that fits gives 0.
    m_model.setMaximumOffset(std::max(0.0, lineHeight() * double(m_lines.size()) - visibleHeight));
}

void ScriptReadingSurface::refresh()
{
    const bool timed = m_model.mode() == ScriptReadingMode::timed;
    // reflow() does nothing outside timed mode, so m_lines may be stale or empty when that mode
    // begins.
    if (timed && !m_wasTimed)
        reflow();
    m_wasTimed = timed;
    m_viewport->setVisible(!timed);
    m_viewport->setGeometry(rect());
    if (!timed) {
        m_viewport->update(m_model.script(), readingPosition(m_model), m_model.fontSize(), m_model.visibleLines(),
                           m_model.highlight() == ScriptHighlight::green, !m_appearance.reduceMotion());
    }
    placeLineItems();
    QWidget::update();
}

void ScriptReadingSurface::placeLineItems()
{
    const bool timed = m_model.mode() == ScriptReadingMode::timed;
    const double row = lineHeight();
    const double offset = m_model.timeline().offset;
    const auto [first, end] =
        timed ? renderedWindow(offset, row, int(m_lines.size())) : std::pair<int, int>{0, 0};
    const size_t count = size_t(end - first);
    // Item k stands for line first + k, so items are reused as the window moves. Outside timed
    // mode the count is 0 and all are deleted.
    while (m_lineItems.size() > count) {
        delete m_lineItems.back();
        m_lineItems.pop_back();
    }
    while (m_lineItems.size() < count) {
        auto* item = new TimedLineItem(this);
        m_lineItems.push_back(item);
        item->show();
    }
    for (size_t k = 0; k < count; ++k) {
        const int i = first + int(k);
        QWidget* item = m_lineItems[k];
        const QString& text = m_lines[size_t(i)].text;
        if (item->accessibleName() != text)
            item->setAccessibleName(text);
        item->setGeometry(QRectF(0, row * i - offset, width(), row).toRect());
    }
}

void ScriptReadingSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reflow();
    refresh();
}

void ScriptReadingSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reflow();
    refresh();
}

void ScriptReadingSurface::paintEvent(QPaintEvent*)
{
    if (m_model.mode() != ScriptReadingMode::timed || m_lines.empty())
        return;
    QPainter painter(this);
    const double row = lineHeight();
    // Whole rows only, but at least one: a height of 100 at 32 a row shows 3 and clips at 96.
    const int shown = std::max(1, std::min(m_model.visibleLines(), int(std::floor(height() / row))));
    painter.setClipRect(QRectF(0, 0, width(), row * shown));
    const double offset = m_model.timeline().offset;
    const auto [first, end] = renderedWindow(offset, row, int(m_lines.size()));
    QColor ink = m_model.highlight() == ScriptHighlight::white ? QColor(Qt::white) : ScriptReaderStyle::softGreen();
    ink.setAlphaF(0.95f);
    painter.setPen(ink);
    for (int i = first; i < end; ++i) {
        const ScriptVisualLine& line = m_lines[size_t(i)];
        // Such a line draws nothing but keeps its row, because y comes from i.
        if (!line.layout)
            continue;
        const QTextLine typeset = line.layout->lineAt(line.layoutLine);
        const double y = row * i - offset;
        // Subtracting the line's own x and y cancels its place within its layout, leaving it at
        // the left edge and centred in its row.
        typeset.draw(&painter, QPointF(-typeset.x(), y + (row - typeset.height()) / 2 - typeset.y()));
    }
}

} // namespace pierlane
