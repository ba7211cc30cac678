/*
 * Builds the frame of a settings page and the pieces that go on it. A page's scroll area is
 * prepared first, sections are added to the layout that returns, and labels or other widgets go
 * into the sections. Qt's parent and layout ownership holds everything together, so nothing is
 * deleted by hand.
 */
#include "widgets/kit/SettingsSection.h"

#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The 1-point rule beside a section title.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A plain QWidget paints nothing itself; the automatic fill uses the palette's Window
        // colour, which is set to the border colour below.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, SettingsStyle::border());
        setPalette(p);
        setAccessibleName(QString());
    }
};

} // namespace

// The page must not be null. Calling this again for the same page deletes the earlier content,
// since QScrollArea::setWidget destroys the widget it replaces.
QVBoxLayout* prepareSettingsPage(QScrollArea* page, const QString& contentName)
{
    SettingsStyle::apply(page);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* content = new QWidget;
    content->setObjectName(contentName);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(16);
    // The layout has to be in place before this call, as a scroll area does not show a widget that
    // gets its layout later. The page owns the content from here on.
    page->setWidget(content);
    return stack;
}

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
{
    SettingsStyle::apply(this);
    setAccessibleName(title);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 12, 0, 12);
    stack->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    m_title = new QLabel(title, this);
    QFont font = m_title->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, SettingsStyle::primary());
    m_title->setPalette(p);
    header->addWidget(m_title);
    // The stretch of 1 gives the rule all the width the title leaves.
    header->addWidget(new Hairline(this), 1, Qt::AlignVCenter);
    stack->addLayout(header);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(8);
    stack->addLayout(m_content);
}

// The label is the only place the section keeps its title.
QString SettingsSection::title() const
{
    return m_title->text();
}

void SettingsSection::addContent(QWidget* widget, Qt::Alignment alignment)
{
    m_content->addWidget(widget, 0, alignment);
}

void SettingsSection::addContent(QLayout* layout)
{
    m_content->addLayout(layout);
}

QLabel* settingsLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& ink, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Otherwise QLabel guesses the format, and a text such as "<b>x</b>" would appear as bold
    // markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

QLabel* settingsCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, SettingsStyle::muted());
    label->setPalette(p);
    return label;
}

QWidget* settingsInfoLabel(const QString& text, const QString& symbol, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setAccessibleName(text);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    // The symbol is drawn once, for the row's pixel ratio at this moment, and centred in a
    // slightly larger fixed box.
    icon->setPixmap(SymbolCatalog::pixmap(symbol, 14, SettingsStyle::secondary(), row->devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("text"));
    layout->addWidget(label);
    // Takes up the spare width so that the symbol and text stay together at the start of the row.
    layout->addStretch(1);
    return row;
}

} // namespace pierlane
