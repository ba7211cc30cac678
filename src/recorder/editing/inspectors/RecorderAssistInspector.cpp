/*
 * Builds the tab once and then redraws it from the model whenever the model announces a change.
 * Clicks call the model directly and change no widget themselves; the result comes back through
 * changed, which runs follow(). That method sets the fixed controls, rebuilds the list of found
 * moments when their ids differ from those shown, and refreshes the rows' times and buttons. Rows
 * and click handlers hold an id instead of a moment, so a moment is looked up again at the time it
 * is needed.
 */
#include "recorder/editing/inspectors/RecorderAssistInspector.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderInspectorCard.h"
#include "recorder/editing/inspectors/RecorderInspectorEditing.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

// A wrapped secondary note in the caption font.
QLabel* secondaryNote(SystemAppearance& appearance, const QString& text, QWidget* parent)
{
    auto* note = new InspectorNote(appearance, text, parent);
    note->setFont(RecorderStyle::caption());
    return note;
}

} // namespace

RecorderAssistInspector::RecorderAssistInspector(SystemAppearance& appearance, VideoEditModel& model,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_model(model)
{
    auto* column = inspectorColumn(spacing, this);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Find a moment"), this);
    title->setFont(RecorderStyle::section());
    // The badge gives way where the panel is narrower than both texts.
    auto* badge = new ElidedLabel(Qt::ElideRight, this);
    badge->setText(QStringLiteral("On this computer"));
    QFont badgeFont = RecorderStyle::caption();
    badgeFont.setPointSizeF(10);
    badgeFont.setWeight(QFont::Medium);
    badge->setFont(badgeFont);
    QPalette badgePalette = badge->palette();
    badgePalette.setColor(QPalette::WindowText, RecorderStyle::selection());
    badge->setPalette(badgePalette);
    header->addWidget(title);
    header->addSpacing(8);
    header->addStretch(1);
    header->addWidget(badge);
    column->addLayout(header);

    column->addWidget(secondaryNote(
        m_appearance, QStringLiteral("Find text in your recording, jump to it, and bring it into focus."), this));

    m_progress = new QWidget(this);
    auto* progressLine = new QHBoxLayout(m_progress);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->setSpacing(8);
    m_spinner = new QProgressBar(m_progress);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(32, 8);
    // Under Reduce Motion the indicator rests instead of running.
    const auto settle = [this] { m_spinner->setRange(0, m_appearance.reduceMotion() ? 1 : 0); };
    // A range of 0 to 0 makes QProgressBar run its busy animation, while 0 to 1 leaves a still
    // bar. The signal tells of later changes, so settle() also has to be called once by hand. With
    // the spinner as context, the connection ends when the spinner is destroyed.
    connect(&m_appearance, &SystemAppearance::settingsChanged, m_spinner, settle);
    settle();
    auto* finding = new QLabel(QStringLiteral("Finding text\u2026"), m_progress);
    finding->setFont(RecorderStyle::caption());
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_progress);
    m_cancel->setFont(RecorderStyle::caption());
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelTextAnalysis(); });
    progressLine->addWidget(m_spinner);
    progressLine->addWidget(finding);
    progressLine->addStretch(1);
    progressLine->addWidget(m_cancel);
    m_progress->setAccessibleName(finding->text());
    column->addWidget(m_progress);

    // Starts without a title: follow() picks one, depending on whether moments have been found.
    m_scan = new DeskToolActionButton(m_appearance, QString(), DeskToolActionStyle{true}, this);
    m_scan->setObjectName(QStringLiteral("recorder.assist.scan"));
    connect(m_scan, &QAbstractButton::clicked, this, [this] { m_model.analyzeTextMoments(); });
    column->addWidget(m_scan, 0, Qt::AlignLeft);

    column->addWidget(secondaryNote(
        m_appearance, QStringLiteral("Scans a small selection of frames when you ask. No model download needed."),
        this));
    m_longNote = secondaryNote(
        m_appearance, QStringLiteral("For this longer video, Assist checks the first five minutes."), this);
    column->addWidget(m_longNote);
    m_limitNote = secondaryNote(
        m_appearance, QStringLiteral("All 12 focus moments are in use. Remove one in Motion to add another."), this);
    column->addWidget(m_limitNote);
    m_status = secondaryNote(m_appearance, QString(), this);
    m_status->setObjectName(QStringLiteral("recorder.assist.status"));
    column->addWidget(m_status);

    m_divider = new InspectorHairline(m_appearance, this);
    column->addWidget(m_divider);
    m_heading = new QLabel(this);
    m_heading->setFont(RecorderStyle::heading());
    column->addWidget(m_heading);
    m_list = new QWidget(this);
    m_listColumn = inspectorColumn(rowSpacing, m_list);
    column->addWidget(m_list);
    column->addStretch(1);

    connect(&m_model, &VideoEditModel::changed, this, &RecorderAssistInspector::follow);
    // Runs last, because follow() uses the widgets created above, and gives them their first texts
    // and visibility.
    follow();
}

RecorderAssistInspector::~RecorderAssistInspector() = default;

QString RecorderAssistInspector::listHeadingText(qsizetype count)
{
    return QStringLiteral("Text moments \u00B7 ") + QString::number(count);
}

void RecorderAssistInspector::follow()
{
    const bool analyzing = m_model.analyzingText();
    const QList<RecorderTextMoment>& moments = m_model.textMoments();
    m_progress->setVisible(analyzing);
    m_scan->setVisible(!analyzing);
    m_scan->setText(moments.isEmpty() ? QStringLiteral("Find text moments") : QStringLiteral("Scan again"));
    m_scan->setEnabled(!m_model.isBusy() && m_model.duration() > 0);
    // Strictly longer: at 300 seconds the note stays hidden, at 301 it shows.
    m_longNote->setVisible(m_model.duration() > longVideoSeconds);
    m_limitNote->setVisible(m_model.motionFocusEdits().size() >= std::size_t(focusPointLimit));
    const std::optional<QString>& message = m_model.textAnalysisMessage();
    m_status->setVisible(message.has_value());
    m_status->setText(message.value_or(QString()));

    const bool listed = !moments.isEmpty();
    m_divider->setVisible(listed);
    m_heading->setVisible(listed);
    m_list->setVisible(listed);
    m_heading->setText(listHeadingText(moments.size()));

    std::vector<QUuid> ids;
    for (const RecorderTextMoment& shown : moments)
        ids.push_back(shown.id);
    // The lists are compared in order, so a moment added, removed or moved rebuilds the rows. With
    // the same ids the existing widgets stay, which keeps keyboard focus in a row while the model
    // announces unrelated changes.
    if (ids != m_shownIDs) {
        m_shownIDs = std::move(ids);
        rebuildRows();
    }
    // Also needed right after a rebuild, since new rows are made with untitled buttons.
    refreshRows();
}

// Replaces the row widgets with one card per moment, in the model's order. The old cards go to
// retireRows() before m_rows is cleared, because m_rows holds the pointers to them.
void RecorderAssistInspector::rebuildRows()
{
    std::vector<QWidget*> old;
    for (const MomentRow& row : m_rows)
        old.push_back(row.row);
    retireRows(old);
    m_rows.clear();

    for (const RecorderTextMoment& shown : m_model.textMoments()) {
        // The click handlers below copy this id. A reference to the moment itself could dangle
        // once the model replaces its list.
        const QUuid id = shown.id;
        auto* card = new RecorderInspectorCard(m_appearance, RecorderInspectorCard::Border::hairline, m_list);
        auto* stack = new QVBoxLayout(card);
        stack->setContentsMargins(12, 12, 12, 12);
        stack->setSpacing(8);

        MomentRow row;
        row.id = id;
        row.row = card;
        row.text = new QLabel(shown.text, card);
        row.text->setFont(RecorderStyle::body());
        row.text->setWordWrap(true);
        // Recognized text may look like markup; as plain text it is shown letter for letter.
        row.text->setTextFormat(Qt::PlainText);
        row.text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Caps the label's height: with a line spacing of 16 pixels, three lines give 48, and
        // longer text is cut off.
        row.text->setMaximumHeight(momentTextLines * QFontMetrics(row.text->font()).lineSpacing());

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        row.jump = borderlessButton(QString(), RecorderStyle::selection(), card);
        row.jump->setFont(inspectorDigitsFont());
        row.jump->setToolTip(QStringLiteral("Jump to this text"));
        connect(row.jump, &QPushButton::clicked, this, [this, id] { jump(id); });
        row.focus = borderlessButton(QString(), RecorderStyle::selection(), card);
        row.focus->setFont(RecorderStyle::caption());
        row.focus->setToolTip(QStringLiteral("Add camera focus around this text"));
        connect(row.focus, &QPushButton::clicked, this, [this, id] { focus(id); });
        buttons->addWidget(row.jump);
        buttons->addStretch(1);
        buttons->addWidget(row.focus);

        stack->addWidget(row.text);
        stack->addLayout(buttons);
        m_listColumn->addWidget(card);
        m_rows.push_back(row);
    }
}

// Brings the existing rows up to date without creating or removing widgets. Busy and full are the
// same for the whole list, so they are read once before the loop.
void RecorderAssistInspector::refreshRows()
{
    const bool busy = m_model.isBusy();
    const bool full = m_model.motionFocusEdits().size() >= std::size_t(focusPointLimit);
    for (const MomentRow& row : m_rows) {
        const std::optional<RecorderTextMoment> shown = moment(row.id);
        if (!shown)
            continue;
        // Where the edit shows the moment's frame; none when its scenes
        // leave it out.
        const std::optional<double> at = m_model.textMomentTimelineTime(*shown);
        const QString time = at ? RecorderStyle::timecode(*at) : RecorderStyle::unknownTime;
        row.text->setText(shown->text);
        row.jump->setText(time);
        row.jump->setAccessibleName(QStringLiteral("Jump to ") + time);
        row.jump->setEnabled(!busy && at.has_value());
        const bool isAdded = added(row.id);
        row.focus->setText(isAdded ? QStringLiteral("Added") : QStringLiteral("Add focus"));
        row.focus->setAccessibleName(row.focus->text());
        // Four conditions must hold. A moment on the timeline that is not yet added still gets a
        // disabled button when 12 focus points exist, while one already added reads Added,
        // whatever the count.
        row.focus->setEnabled(!busy && at.has_value() && !isAdded && !full);
    }
}

// Returns a copy, so the callers' moment stays valid when a model call they make with it changes
// the list it came from.
std::optional<RecorderTextMoment> RecorderAssistInspector::moment(const QUuid& id) const
{
    const QList<RecorderTextMoment>& moments = m_model.textMoments();
    const auto found = findLayer(moments, id);
    if (found == moments.end())
        return std::nullopt;
    return *found;
}

// A focus point made from a moment is recognized by carrying the same id, so no separate mark is
// kept, and removing the point makes the moment addable again.
bool RecorderAssistInspector::added(const QUuid& id) const
{
    const std::vector<RecorderMotionFocus>& focuses = m_model.motionFocusEdits();
    return findLayer(focuses, id) != focuses.end();
}

// The timeline time is worked out at the click, not when the row was drawn, so a scene edit in
// between is taken into account. An unknown id or a moment outside the scenes does nothing.
void RecorderAssistInspector::jump(const QUuid& id)
{
    const std::optional<RecorderTextMoment> shown = moment(id);
    if (!shown)
        return;
    if (const std::optional<double> at = m_model.textMomentTimelineTime(*shown))
        m_model.seek(*at, false);
}

void RecorderAssistInspector::focus(const QUuid& id)
{
    if (const std::optional<RecorderTextMoment> shown = moment(id))
        m_model.applyTextMoment(*shown);
}

} // namespace pierlane
