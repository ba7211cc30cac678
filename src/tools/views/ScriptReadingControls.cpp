/*
 * Builds the reader's option panels and the two button kinds they use, and keeps them in step with
 * the model and the recorder. A click or a slider move writes through a setter, and refresh()
 * reads the values back into the widgets, so what is shown as chosen comes from the model. Buttons
 * are listed in the order of their enum cases or line counts, and refresh() and the lookups find
 * them by that position. Updates from refresh() don't pass for user input: the buttons listen to
 * clicked, which setChecked() doesn't emit, and the sliders and the checkbox are updated with
 * their signals blocked.
 */
#include "tools/views/ScriptReadingControls.h"

#include "tools/script/TeleprompterModel.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingPhase.h"
#include "recorder/capture/RecordingSession.h"
#include "tools/views/ScriptReaderStyle.h"
#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/CompanionControlStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace scriptreadingcontrols {

constexpr int segmentHeight = 26;
// The preferred width counts this twice and the minimum width once: a title 40 wide asks for 56
// and can be squeezed to 48.
constexpr int segmentPadding = 8;
constexpr int highlightHeight = 33;
constexpr int highlightDot = 8;
constexpr int highlightGap = 5;

// Works on a copy of the widget's own font, so the family and other traits stay and only size and
// weight change.
QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Segments and highlight options tell screen readers which one is chosen.
void exposeChoices()
{
    // The cast in `selected` is unchecked, so this description may only be registered for classes
    // derived from QAbstractButton. Both names below are matched as text, namespace included:
    // renaming a class means changing its string here too.
    AccessibleSelection segment;
    segment.role = QAccessible::RadioButton;
    segment.selected = [](const QWidget* widget) {
        return static_cast<const QAbstractButton*>(widget)->isChecked();
    };
    segment.pressable = true;
    exposeSelectionToAccessibility(QStringLiteral("pierlane::ScriptSegmentButton"), segment);
    // Starts as a copy, so the checked test and `pressable` are shared and only the role differs.
    AccessibleSelection highlight = segment;
    highlight.role = QAccessible::Button;
    exposeSelectionToAccessibility(QStringLiteral("pierlane::ScriptHighlightButton"), highlight);
}

} // namespace scriptreadingcontrols

ScriptSegmentButton::ScriptSegmentButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    scriptreadingcontrols::exposeChoices();
    setText(title);
    setCheckable(true);
    // refresh() decides which segment is checked, from the model. Qt must not uncheck siblings on
    // its own.
    setAutoExclusive(false);
    // Reached by Tab but not by a mouse click, so the focus ring in paintEvent() shows up for
    // keyboard users and not after each click.
    setFocusPolicy(Qt::TabFocus);
    // The size hints measure with fontMetrics(), so the font has to be set on the widget itself
    // and not just on the painter.
    setFont(scriptreadingcontrols::pixelFont(font(), 12, QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ScriptSegmentButton::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * scriptreadingcontrols::segmentPadding,
                 scriptreadingcontrols::segmentHeight);
}

// Lets a crowded row take away half of the padding before the title itself runs short of room.
QSize ScriptSegmentButton::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + scriptreadingcontrols::segmentPadding,
                 scriptreadingcontrols::segmentHeight);
}

void ScriptSegmentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // White ink on a dark segment reads at more than 4.5:1 either way; the
    // chosen segment is the brighter one.
    const double fill = isChecked() ? 0.22 : (isDown() ? 0.12 : 0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, float(fill)));
    // The row has no spacing of its own. Leaving out one pixel at each side gives a gap of two
    // pixels between neighbours.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 0, -1, 0), 6, 6);
    if (hasFocus()) {
        painter.setPen(QPen(ScriptReaderStyle::accent(), 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixels put the centre of the one-pixel stroke in the middle of a pixel, so the
        // straight edges stay sharp and the ring follows the edge of the fill.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 0.5, -1.5, -0.5), 6, 6);
    }
    painter.setPen(isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.5f));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

ScriptHighlightButton::ScriptHighlightButton(const QString& title, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour)
{
    scriptreadingcontrols::exposeChoices();
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setFont(scriptreadingcontrols::pixelFont(font(), 11, QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Dot, gap and title plus 16 to spare: a title 40 wide gives 8 + 5 + 40 + 16 = 69. The minimum
// below spares only 4, which makes 57.
QSize ScriptHighlightButton::sizeHint() const
{
    return QSize(scriptreadingcontrols::highlightDot + scriptreadingcontrols::highlightGap
                     + fontMetrics().horizontalAdvance(text()) + 16,
                 scriptreadingcontrols::highlightHeight);
}

QSize ScriptHighlightButton::minimumSizeHint() const
{
    return QSize(scriptreadingcontrols::highlightDot + scriptreadingcontrols::highlightGap
                     + fontMetrics().horizontalAdvance(text()) + 4,
                 scriptreadingcontrols::highlightHeight);
}

void ScriptHighlightButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one-pixel frame covers whole pixels and isn't cut off at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool chosen = isChecked();
    // The chosen option on the brighter ground, framed in its own colour.
    painter.setBrush(QColor::fromRgbF(1, 1, 1, chosen ? 0.09f : 0.025f));
    QColor frame = m_colour;
    frame.setAlphaF(0.6f);
    painter.setPen(QPen(chosen ? frame : ScriptReaderStyle::border(), 1));
    painter.drawRoundedRect(box, 8, 8);
    if (hasFocus()) {
        painter.setPen(QPen(ScriptReaderStyle::accent(), 1));
        painter.setBrush(Qt::NoBrush);
        // The frame takes the outermost pixel and this ring the third one in, so a focused option
        // still shows whether it is the chosen one.
        painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
    }
    const int title = fontMetrics().horizontalAdvance(text());
    const int content = scriptreadingcontrols::highlightDot + scriptreadingcontrols::highlightGap + title;
    // Centres dot and title as one group: with a title 40 wide the content is 53, so in a button
    // 100 wide the dot starts at 23.5 and the title at 36.5. When the button is narrower than its
    // content, the group starts at the left edge instead of at a negative position, which keeps
    // the dot in view.
    const double left = std::max(0.0, (width() - content) / 2.0);
    const double middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    painter.drawEllipse(QRectF(left, middle - scriptreadingcontrols::highlightDot / 2.0,
                               scriptreadingcontrols::highlightDot, scriptreadingcontrols::highlightDot));
    painter.setPen(Qt::white);
    painter.setFont(font());
    const double textLeft = left + scriptreadingcontrols::highlightDot + scriptreadingcontrols::highlightGap;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

namespace {

QAbstractButton* segment(const QString& title, QWidget* parent)
{
    return new ScriptSegmentButton(title, parent);
}

// Gives the buttons equal stretch to fill the row. Adding them to the layout also moves them from
// the parent they were created with to `row`, which owns them from then on.
QWidget* segmentedRow(const QList<QAbstractButton*>& buttons, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QAbstractButton* button : buttons)
        layout->addWidget(button, 1);
    return row;
}

// Adds a captioned box to `column` and returns the box's layout, not the column's. What the caller
// adds to it lands under the caption, at `spacing`, while the distance between sections stays with
// the column.
QVBoxLayout* section(QVBoxLayout* column, const QString& title, int spacing, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(makeScriptSectionLabel(title, box));
    column->addWidget(box);
    return layout;
}

QSlider* slider(int minimum, int maximum, const QString& name, QWidget* parent)
{
    auto* control = new QSlider(Qt::Horizontal, parent);
    control->setRange(minimum, maximum);
    control->setSingleStep(1);
    // The page step equals the single step, so a page key also moves the value by one unit instead
    // of Qt's default of ten.
    control->setPageStep(1);
    control->setAccessibleName(name);
    return control;
}

} // namespace

// The options draw themselves in the reader's own dark look, whatever the
// system's accessibility settings.
ScriptReadingControls::ScriptReadingControls(TeleprompterModel& model, [[maybe_unused]] SystemAppearance& appearance,
                                             QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    QVBoxLayout* mode = section(column, QStringLiteral("Reading mode"), 8, this);
    for (ScriptReadingMode each : allCases<ScriptReadingMode>()) {
        QAbstractButton* button = segment(rawValue(each), this);
        // By the time clicked arrives, the button has already toggled itself, so clicking the
        // current mode unchecks it. The refresh() after the setter puts the check back even if the
        // model has nothing to announce. The line and highlight buttons below depend on the same
        // step.
        connect(button, &QAbstractButton::clicked, this, [this, each] {
            m_model.setMode(each);
            refresh();
        });
        // The position in this list stands for the enum case: refresh() pairs entry i with case i,
        // so no case may be skipped or reordered here.
        m_modes.append(button);
    }
    mode->addWidget(segmentedRow(m_modes, this));
    m_description = ScriptReaderStyle::label(QString(), 11, QFont::Normal, ScriptReaderStyle::secondary(), this);
    m_description->setWordWrap(true);
    mode->addWidget(m_description);

    QVBoxLayout* lines = section(column, QStringLiteral("Visible lines"), 8, this);
    // Both limits are included, and entry i of m_lines stands for minimumVisibleLines + i.
    // refresh() and linesButton() count on that.
    for (int count = TeleprompterModel::minimumVisibleLines; count <= TeleprompterModel::maximumVisibleLines;
         ++count) {
        QAbstractButton* button = segment(QString::number(count), this);
        connect(button, &QAbstractButton::clicked, this, [this, count] {
            m_model.setVisibleLines(count);
            refresh();
        });
        m_lines.append(button);
    }
    lines->addWidget(segmentedRow(m_lines, this));

    // Text size: the caption with its readout, then a small A, the slider
    // and a large A.
    auto* size = new QWidget(this);
    auto* sizeLayout = new QVBoxLayout(size);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    sizeLayout->setSpacing(6);
    auto* sizeHeader = new QHBoxLayout();
    sizeHeader->addWidget(makeScriptSectionLabel(QStringLiteral("Text size"), size));
    sizeHeader->addStretch(1);
    m_sizeReadout = ScriptReaderStyle::label(QString(), 11, QFont::Normal, Qt::white, size);
    sizeHeader->addWidget(m_sizeReadout);
    sizeLayout->addLayout(sizeHeader);
    auto* sizeRow = new QHBoxLayout();
    sizeRow->setSpacing(8);
    sizeRow->addWidget(ScriptReaderStyle::label(QStringLiteral("A"), 11, QFont::Normal, ScriptReaderStyle::secondary(),
                                                size));
    // The slider works in whole points, so the model's limits are cut to integers for its range.
    m_size = slider(int(TeleprompterModel::minimumFontSize), int(TeleprompterModel::maximumFontSize),
                    QStringLiteral("Text size"), size);
    // A value equal to the whole part of the model's size is not written, so a size of 24.5 isn't
    // replaced by 24 just because the slider stands there. The handler doesn't call refresh(), so
    // the readout relies on the model's settingsChanged to follow a drag.
    connect(m_size, &QSlider::valueChanged, this, [this](int value) {
        if (value != int(m_model.fontSize()))
            m_model.setFontSize(value);
    });
    sizeRow->addWidget(m_size, 1);
    sizeRow->addWidget(ScriptReaderStyle::label(QStringLiteral("A"), 19, QFont::Normal, ScriptReaderStyle::secondary(),
                                                size));
    sizeLayout->addLayout(sizeRow);
    column->addWidget(size);

    QVBoxLayout* highlight = section(column, QStringLiteral("Word highlight"), 8, this);
    auto* highlightRow = new QHBoxLayout();
    highlightRow->setSpacing(8);
    for (ScriptHighlight each : allCases<ScriptHighlight>()) {
        // White gets a white dot and any other case the accent, so a further highlight colour
        // would need its own branch here.
        auto* button = new ScriptHighlightButton(
            rawValue(each), each == ScriptHighlight::white ? QColor(Qt::white) : ScriptReaderStyle::accent(), this);
        button->setAccessibleName(rawValue(each) + QStringLiteral(" highlight"));
        connect(button, &QAbstractButton::clicked, this, [this, each] {
            m_model.setHighlight(each);
            refresh();
        });
        m_highlights.append(button);
        highlightRow->addWidget(button, 1);
    }
    highlight->addLayout(highlightRow);

    // Built in both modes and only shown or hidden by refresh(), so m_speed and m_speedReadout can
    // be used without a null check.
    m_speedSection = new QWidget(this);
    auto* speedLayout = new QVBoxLayout(m_speedSection);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    speedLayout->setSpacing(6);
    auto* speedHeader = new QHBoxLayout();
    speedHeader->addWidget(makeScriptSectionLabel(QStringLiteral("Scroll speed"), m_speedSection));
    speedHeader->addStretch(1);
    m_speedReadout = ScriptReaderStyle::label(QString(), 11, QFont::Normal, Qt::white, m_speedSection);
    speedHeader->addWidget(m_speedReadout);
    speedLayout->addLayout(speedHeader);
    m_speed = slider(int(TeleprompterTimeline::minimumSpeed), int(TeleprompterTimeline::maximumSpeed),
                     QStringLiteral("Scroll speed"), m_speedSection);
    // Compares whole parts like the text size slider, so a fractional speed survives a value that
    // only repeats what is shown.
    connect(m_speed, &QSlider::valueChanged, this, [this](int value) {
        if (value != int(m_model.timeline().speed))
            m_model.setSpeed(value);
    });
    speedLayout->addWidget(m_speed);
    column->addWidget(m_speedSection);

    // Comes last because refresh() uses the labels, sliders and button lists without checking
    // them, so all of them must exist before the first signal or call.
    connect(&m_model, &TeleprompterModel::settingsChanged, this, &ScriptReadingControls::refresh);
    refresh();
}

// Copies the model's state into the widgets and writes nothing back, so it can run after a click
// and again on settingsChanged without harm.
void ScriptReadingControls::refresh()
{
    for (int i = 0; i < m_modes.size(); ++i)
        m_modes[i]->setChecked(allCases<ScriptReadingMode>()[size_t(i)] == m_model.mode());
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines[i]->setChecked(TeleprompterModel::minimumVisibleLines + i == m_model.visibleLines());
    for (int i = 0; i < m_highlights.size(); ++i) {
        const bool chosen = allCases<ScriptHighlight>()[size_t(i)] == m_model.highlight();
        // Only an option whose state really differs is set and announced, so a refresh caused by
        // another setting, such as the text size, doesn't make a screen reader speak.
        if (m_highlights[i]->isChecked() != chosen) {
            m_highlights[i]->setChecked(chosen);
            announceSelectionChange(m_highlights[i]);
        }
    }
    m_description->setText(modeDescription());
    m_sizeReadout->setText(sizeReadout());
    {
        // Moving the handle would otherwise emit valueChanged. A value clamped to the slider's
        // range would then differ from the model's and be written back as if the user had chosen
        // it. The inner scope ends the block as soon as the value is set.
        const QSignalBlocker block(m_size);
        m_size->setValue(int(m_model.fontSize()));
    }
    // A hidden widget takes no room in the column, so the panel gets shorter in voice mode.
    m_speedSection->setVisible(showsSpeed());
    m_speedReadout->setText(speedReadout());
    {
        const QSignalBlocker block(m_speed);
        m_speed->setValue(int(m_model.timeline().speed));
    }
}

QString ScriptReadingControls::modeDescription() const
{
    return m_model.mode() == ScriptReadingMode::voice ? QStringLiteral("Moves when you speak. Waits when you pause.")
                                                      : QStringLiteral("Scrolls steadily at the speed you choose.");
}

QString ScriptReadingControls::sizeReadout() const
{
    // Cut, not rounded, to agree with the slider's int(): a size of 24.9 reads "24 pt" and puts
    // the handle at 24.
    return QString::number(int(std::trunc(m_model.fontSize()))) + QStringLiteral(" pt");
}

QString ScriptReadingControls::speedReadout() const
{
    return QString::number(int(std::trunc(m_model.timeline().speed))) + QStringLiteral(" pt/s");
}

bool ScriptReadingControls::showsSpeed() const
{
    return m_model.mode() == ScriptReadingMode::timed;
}

// An index outside the list, negative ones included, gives null, because QList::value() falls back
// to an empty pointer.
QAbstractButton* ScriptReadingControls::modeButton(int index) const
{
    return m_modes.value(index);
}

// Takes the number of lines, not a position: minimumVisibleLines finds the first button, and a
// count outside the limits gives null.
QAbstractButton* ScriptReadingControls::linesButton(int lines) const
{
    return m_lines.value(lines - TeleprompterModel::minimumVisibleLines);
}

QAbstractButton* ScriptReadingControls::highlightButton(int index) const
{
    return m_highlights.value(index);
}

ScriptReadingOptions::ScriptReadingOptions(TeleprompterModel& model, SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
{
    // Without this a child widget doesn't paint its Window colour, and the canvas set below would
    // stay unseen.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ScriptReaderStyle::canvas());
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    setPalette(palette);
    setObjectName(QStringLiteral("PierLane.Script.ReadingOptions"));
    setAccessibleName(QStringLiteral("Reading options"));
    // With margins of 22 on both sides, 266 remain for the controls and their segmented rows.
    setFixedWidth(310);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(20);
    layout->addWidget(ScriptReaderStyle::label(QStringLiteral("Reading options"), 16, QFont::DemiBold, Qt::white, this));
    layout->addWidget(new ScriptReadingControls(model, appearance, this));
}

ScriptPrivacyView::ScriptPrivacyView(RecordingOptions& options, RecordingSession& recording,
                                     SystemAppearance& appearance, std::function<void()> hideOverlays, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_recording(recording)
{
    setObjectName(QStringLiteral("PierLane.Script.Privacy"));
    setAccessibleName(QStringLiteral("Read privately"));
    // White ink on the reader's dark canvas, the button's title included,
    // whatever the desktop's palette.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    setPalette(palette);
    // Fixed so that the wrapped texts have a definite width to break at: 320 less two margins of
    // 20 leaves 280.
    setFixedWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    const auto wrapped = [this](const QString& text, const QColor& colour) {
        QLabel* line = ScriptReaderStyle::label(text, 12, QFont::Normal, colour, this);
        line->setWordWrap(true);
        return line;
    };
    layout->addWidget(ScriptReaderStyle::label(QStringLiteral("Read privately"), 15, QFont::DemiBold, Qt::white, this));
    m_toggle = new QCheckBox(QStringLiteral("Hide notch in PierLane recordings"), this);
    // Bound to toggled, which setChecked() emits as well, unlike clicked. That is why refresh()
    // has to block the checkbox's signals.
    connect(m_toggle, &QCheckBox::toggled, this, [this](bool on) { m_options.setHideNotch(on); });
    layout->addWidget(m_toggle);
    layout->addWidget(wrapped(QStringLiteral("This setting applies when you start a PierLane recording."),
                              ScriptReaderStyle::secondary()));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(wrapped(QStringLiteral("In a meeting, share the presentation window or browser tab. Keep this "
                                             "reader on your own screen."),
                              Qt::white));
    // X11 keeps no window out of other programs' captures; only the
    // recorder's own takes leave the reader out.
    layout->addWidget(wrapped(QStringLiteral("Sharing your entire display may include the notch. The system doesn\u2019t "
                                             "let us guarantee exclusion from other recording apps."),
                              ScriptReaderStyle::secondary()));
    CompanionControlStyle style;
    style.showsHoverSurface = true;
    style.horizontalPadding = 8;
    auto* hide = new CompanionButton(appearance, style, this);
    hide->setSymbol(QStringLiteral("eye.slash.fill"));
    hide->setText(QStringLiteral("Hide all PierLane overlays now"));
    // The lambda keeps its own copy of the callback, so it outlives the constructor's argument. An
    // empty callback makes the button do nothing; calling it unchecked would throw.
    connect(hide, &QAbstractButton::clicked, this, [hideOverlays] {
        if (hideOverlays)
            hideOverlays();
    });
    layout->addWidget(hide, 0, Qt::AlignLeft);
    connect(&m_options, &RecordingOptions::hideNotchChanged, this, &ScriptPrivacyView::refresh);
    // The phase decides whether the checkbox can be used, so it needs a refresh of its own besides
    // the one for the option.
    connect(&m_recording, &RecordingSession::phaseChanged, this, &ScriptPrivacyView::refresh);
    refresh();
}

void ScriptPrivacyView::refresh()
{
    // Without the block, showing the option's value would send it straight back through
    // setHideNotch().
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(m_options.hideNotch());
    switch (m_recording.phase()) {
    // The option is read when a recording starts, so it can be changed only in these three phases.
    // Any other phase, including one added to the enum later, falls to the default and locks the
    // checkbox.
    case RecordingPhase::idle:
    case RecordingPhase::ready:
    case RecordingPhase::failed:
        m_toggle->setEnabled(true);
        break;
    default:
        m_toggle->setEnabled(false);
        break;
    }
}

} // namespace pierlane
