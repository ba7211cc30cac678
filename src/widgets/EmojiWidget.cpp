/*
 * Draws a row or grid of emoji buttons that copy on click, with a plus button in the last cell
 * that starts a character viewer. layout() turns a size into a grid and an emoji count, build()
 * makes the buttons and placeButtons() gives them their geometry. Clicks reach copy() or
 * openPicker(), which record the outcome in m_copied and m_noViewer; refreshPicker() turns those
 * two into the plus button's help text. A resize that changes the count deletes the buttons and
 * builds new ones, so whatever must outlast them is kept in the widget.
 */
#include "widgets/EmojiWidget.h"

#include "platform/DesktopEntry.h"
#include "platform/DesktopEntryIndex.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pierlane {

namespace {

constexpr double emojiColumnGap = 3;
constexpr double emojiRowGap = 4;
constexpr double emojiMinimumCellHeight = 24;

// One emoji, drawn as its text.
class EmojiCopyButton : public QAbstractButton {
public:
    EmojiCopyButton(const QString& emoji, double fontSize, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(emoji);
        setAccessibleName(EmojiWidget::copyLabel(emoji));
        setToolTip(EmojiWidget::copyLabel(emoji));
        // With no focus policy a click copies without taking the keyboard away from whatever has
        // it.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        QFont emojiFont = QApplication::font();
        // A font's pixel size must be above 0, so a size that rounds to 0, such as 0.3, becomes 1.
        emojiFont.setPixelSize(std::max(1, int(std::lround(fontSize))));
        setFont(emojiFont);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(WidgetStyle::primary(darkInk));
        // TextDontClip keeps a glyph whole when it is wider or taller than its cell.
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextDontClip, text());
    }

public:
    // The dock's colour scheme, for a glyph the font draws in the pen.
    bool darkInk = true;
};

// The plus that opens the character viewer.
class EmojiPickerButton : public QAbstractButton {
public:
    explicit EmojiPickerButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("emoji-picker"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolCatalog::paint(painter, QRectF(rect()), QStringLiteral("plus"), 13, WidgetStyle::secondary(darkInk));
    }

public:
    bool darkInk = true;
};

} // namespace

const QStringList& EmojiWidget::emojiSet()
{
    // The order matters: a one-row face shows only the first entries, down to just the first one
    // when there are 2 columns. The list is built on the first call and lives until the program
    // ends, so the returned reference stays valid.
    static const QStringList set = {
        QStringLiteral("\U0001F602"), QStringLiteral("\u2728"),       QStringLiteral("\u2705"),
        QStringLiteral("\U0001F525"), QStringLiteral("\U0001F97A"), QStringLiteral("\U0001F64F"),
        QStringLiteral("\U0001F4A1"), QStringLiteral("\U0001F680"), QStringLiteral("\u2764\uFE0F"),
    };
    return set;
}

// Picks the grid by height first. From 70 up it is 5 by 2, whose 10 cells hold 9 emoji and the
// plus. Below that there is one row with as many columns as the width allows, the last of them for
// the plus: a width of 200 gives (200 - 16) / 24 = 7.67, so 7 columns and 6 emoji.
EmojiWidget::Layout EmojiWidget::layout(double width, double height)
{
    Layout result;
    if (height >= 70) {
        result.columns = 5;
        result.rows = 2;
        result.emojiCount = 9;
        result.fontSize = 20;
        return result;
    }
    // Truncated toward zero, then kept to 2...10 columns in one row.
    const double fit = std::trunc((width - 16) / 24);
    // The finite test comes before the cast, as converting NaN or infinity to int is undefined.
    // Such a width gets the minimum of 2 columns, not the maximum.
    const int columns = int(std::clamp(std::isfinite(fit) ? fit : 2.0, 2.0, 10.0));
    result.columns = columns;
    result.rows = 1;
    result.emojiCount = columns - 1;
    result.fontSize = 17;
    return result;
}

QString EmojiWidget::copyLabel(const QString& emoji) { return QStringLiteral("Copy ") + emoji; }

QString EmojiWidget::pickerHelp(const std::optional<QString>& copied)
{
    if (!copied)
        return pickerHelpText;
    return QStringLiteral("Copied ") + *copied + QStringLiteral(" \u00b7 open emoji picker");
}

std::optional<QStringList> EmojiWidget::viewerCommand(const DesktopEntryIndex& index, const QString& searchPath)
{
    // Empty parts are dropped, so "/usr/bin::/bin" gives two folders and no entry for the current
    // directory.
    const QStringList folders = searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The program an entry starts must be there too: an entry left behind by
    // an uninstalled package starts nothing.
    const auto installed = [&](const QString& program) {
        if (program.isEmpty())
            return QString();
        // An absolute path is checked as it stands, without the folders, and must be an executable
        // regular file; a directory can carry the executable bit too.
        if (QFileInfo(program).isAbsolute())
            return QFileInfo(program).isExecutable() && QFileInfo(program).isFile() ? program : QString();
        return QStandardPaths::findExecutable(program, folders);
    };
    // The first id that passes every test wins. A missing or hidden entry, a command that does not
    // expand or a program that is not there only moves the search on to the next id.
    for (const QString& id : viewerDesktopIds) {
        const std::optional<DesktopEntry> entry = index.entryForId(id);
        if (!entry || entry->hidden)
            continue;
        std::optional<QStringList> arguments = expandExec(*entry);
        if (!arguments || arguments->isEmpty())
            continue;
        // The resolved path replaces the bare name below, so the program started is the very one
        // that was checked.
        const QString program = installed(arguments->first());
        if (program.isEmpty())
            continue;
        (*arguments)[0] = program;
        return arguments;
    }
    const QString program = installed(viewerProgram);
    if (program.isEmpty())
        return std::nullopt;
    return QStringList{program};
}

bool EmojiWidget::openCharacterViewer()
{
    // The entries are scanned anew on each call, so a viewer installed while the dock runs is
    // found at the next click.
    const std::optional<QStringList> command =
        viewerCommand(DesktopEntryIndex::scan(), qEnvironmentVariable("PATH"));
    if (!command)
        return false;
    // The first element is the program and mid(1) its arguments. Detached, the viewer keeps
    // running when this program ends.
    return QProcess::startDetached(command->first(), command->mid(1), QDir::homePath());
}

EmojiWidget::EmojiWidget(double width, double height, QWidget* parent, std::function<bool()> openViewer)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
    , m_openViewer(std::move(openViewer))
{
    setObjectName(QStringLiteral("EmojiWidget"));
    // Rounded up, so a fractional size is never cut off. build() is called directly afterwards
    // because a hidden widget gets its resize event only once it is shown.
    resize(int(std::ceil(width)), int(std::ceil(height)));
    build();
}

EmojiWidget::~EmojiWidget() = default;

void EmojiWidget::setEnvironment(const WidgetEnvironment& environment)
{
    // Kept as well as passed on: build() reads it to colour buttons made after a later resize.
    m_environment = environment;
    // The buttons are the ones build() made (neither type has a meta-object
    // of its own for a lookup to tell them apart by).
    for (QAbstractButton* button : std::as_const(m_emojiButtons)) {
        static_cast<EmojiCopyButton*>(button)->darkInk = environment.darkAppearance;
        button->update();
    }
    if (m_picker) {
        static_cast<EmojiPickerButton*>(m_picker)->darkInk = environment.darkAppearance;
        m_picker->update();
    }
    update();
}

QString EmojiWidget::pickerToolTip() const
{
    // A failed try to open the viewer hides the "Copied" text until copy() or a successful try
    // clears the flag.
    if (m_noViewer)
        return noPickerText;
    return pickerHelp(m_copied);
}

void EmojiWidget::copy(const QString& emoji)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The emoji replaces whatever was there, as plain text alone.
    clipboard->clear(QClipboard::Clipboard);
    // The clipboard takes ownership of the data in setMimeData(), so it must not be deleted here.
    auto* data = new QMimeData;
    data->setText(emoji);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    m_copied = emoji;
    // Without this an earlier failure would still hide the news of this copy.
    m_noViewer = false;
    refreshPicker();
}

void EmojiWidget::openPicker()
{
    const bool opened = m_openViewer ? m_openViewer() : openCharacterViewer();
    m_noViewer = !opened;
    refreshPicker();
    // The new help text would otherwise wait for the next hover, so it is shown at once below the
    // button.
    if (!opened && m_picker && m_picker->isVisible())
        QToolTip::showText(m_picker->mapToGlobal(m_picker->rect().bottomLeft()), noPickerText, m_picker);
}

void EmojiWidget::build()
{
    const Layout sizes = layout(m_width, m_height);
    const QStringList& set = emojiSet();
    for (int index = 0; index < sizes.emojiCount && index < set.size(); ++index) {
        const QString emoji = set.at(index);
        auto* button = new EmojiCopyButton(emoji, sizes.fontSize, this);
        button->setObjectName(QStringLiteral("emoji-") + QString::number(index));
        button->darkInk = m_environment.darkAppearance;
        // The lambda holds its own copy of the emoji, so it does not depend on the loop variable
        // or the button's index.
        connect(button, &QAbstractButton::clicked, this, [this, emoji] { copy(emoji); });
        m_emojiButtons.append(button);
    }
    auto* picker = new EmojiPickerButton(this);
    picker->darkInk = m_environment.darkAppearance;
    m_picker = picker;
    connect(m_picker, &QAbstractButton::clicked, this, &EmojiWidget::openPicker);
    refreshPicker();
    placeButtons();
}

// Centres the grid and fills it row by row, the plus taking the cell after the last emoji. At 200
// by 50 there are 7 columns of (200 - 18) / 7 = 26, the height is raised from 17 * 1.35 = 22.95 to
// 24, and the plus spans x 174 to 200.
void EmojiWidget::placeButtons()
{
    const Layout sizes = layout(m_width, m_height);
    const int cells = int(m_emojiButtons.size()) + 1;
    // Below 10 per cell the columns stop shrinking; the grid is then wider than the face and left
    // turns negative, so it overhangs both sides equally.
    const double cellWidth = std::max(10.0, (m_width - emojiColumnGap * (sizes.columns - 1)) / sizes.columns);
    const double gridWidth = cellWidth * sizes.columns + emojiColumnGap * (sizes.columns - 1);
    const double cellHeight =
        std::max(emojiMinimumCellHeight, std::min(sizes.fontSize * 1.35, (m_height - emojiRowGap) / sizes.rows));
    const double gridHeight = cellHeight * sizes.rows + emojiRowGap * (sizes.rows - 1);
    const double left = (m_width - gridWidth) / 2;
    const double top = (m_height - gridHeight) / 2;
    for (int cell = 0; cell < cells; ++cell) {
        QAbstractButton* button = cell < m_emojiButtons.size() ? m_emojiButtons.at(cell) : m_picker;
        const int row = cell / sizes.columns;
        const int column = cell % sizes.columns;
        const QRectF frame(left + column * (cellWidth + emojiColumnGap), top + row * (cellHeight + emojiRowGap),
                           cellWidth, cellHeight);
        // Rounds outwards to whole pixels, by less than 1 on each side, so the gaps of 3 and 4
        // keep neighbours apart: 40.6 to 78.2 becomes 40 to 79.
        button->setGeometry(frame.toAlignedRect());
    }
}

void EmojiWidget::refreshPicker()
{
    if (!m_picker)
        return;
    const QString help = pickerToolTip();
    m_picker->setToolTip(help);
    m_picker->setAccessibleName(help);
}

void EmojiWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_width = width();
    m_height = height();
    if (layout(m_width, m_height).emojiCount != m_emojiButtons.size()) {
        // Another size class shows another number of emoji.
        qDeleteAll(m_emojiButtons);
        m_emojiButtons.clear();
        // Cleared along with the list so that no stale pointer is left while build() makes the
        // replacements.
        delete m_picker;
        m_picker = nullptr;
        build();
        // Children added to a parent that is already visible stay hidden until they are shown
        // explicitly.
        for (QAbstractButton* button : std::as_const(m_emojiButtons))
            button->show();
        m_picker->show();
        return;
    }
    placeButtons();
}

} // namespace pierlane
