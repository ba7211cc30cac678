/*
 * Edits the export range and the selected scene's source range and speed through the model. The
 * two halves treat typed numbers differently: an export trim field writes to the model as soon as
 * it commits, while a scene field writes to a pending start or end held in RecorderSceneFields,
 * and only the apply button hands both over together. RecorderSceneControls::refresh brings the
 * model's state back into the widgets and rebuilds the scene's fields when their key no longer
 * matches. Refreshing with an unchanged key leaves a pending range alone.
 */
#include "recorder/editing/inspectors/RecorderSceneFields.h"

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"
#include "recorder/editing/inspectors/RecorderNumberField.h"
#include "recorder/editor/kit/RecorderControlGroup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

// Rows of a group stand 12 points apart.
constexpr int rowSpacing = 12;

// The new layout belongs to `widget`, which is why callers may drop the pointer, and refresh can
// find it again later through layout(). Margins are zero so that the padding is left to whatever
// surrounds the rows.
QVBoxLayout* rowsOf(QWidget* widget)
{
    // A group gives its content the full width only when it asks to grow.
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* rows = new QVBoxLayout(widget);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(rowSpacing);
    return rows;
}

// Gives the fewest digits that read back as the same double, so two different values cannot share
// a text. QString::number ignores the user's locale, which keeps a key stable when the locale
// changes.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// ---- the selected scene's fields -------------------------------------------

RecorderSceneFields::RecorderSceneFields(const RecorderClip& clip, Apply apply, double start, double end,
                                         std::function<void(bool)> editing, QWidget* parent)
    : QWidget(parent)
    , m_clip(clip)
    , m_applyAction(std::move(apply))
    , m_start(start)
    , m_end(end)
{
    QVBoxLayout* rows = rowsOf(this);
    // The setter runs when the field commits, not on each keystroke. It goes through refresh so
    // that the apply button is judged again with the new start; the same holds for the end field
    // below.
    m_startField = new RecorderNumberField(QStringLiteral("Source start (seconds)"),
                                           {[this] { return m_start; },
                                            [this](double value) {
                                                m_start = value;
                                                refresh();
                                            }},
                                           editing, this);
    m_endField = new RecorderNumberField(QStringLiteral("Source end (seconds)"),
                                         {[this] { return m_end; },
                                          [this](double value) {
                                              m_end = value;
                                              refresh();
                                          }},
                                         editing, this);
    auto* apply_ = new QPushButton(QStringLiteral("Apply scene trim"), this);
    // In a dialog an auto-default button would answer Return, which here has to commit the field
    // being typed in.
    apply_->setAutoDefault(false);
    m_apply = apply_;
    rows->addWidget(m_startField);
    rows->addWidget(m_endField);
    rows->addWidget(m_apply, 0, Qt::AlignLeft);
    connect(m_apply, &QAbstractButton::clicked, this, [this] {
        // The range is judged again at the click, with the values committed by then, so the action
        // is not called with a range the scene rule refuses.
        if (canApply(m_clip, m_start, m_end) && m_applyAction)
            m_applyAction(m_start, m_end);
    });
    refresh();
}

RecorderSceneFields::~RecorderSceneFields()
{
    // A field losing the focus now would write into what is going away.
    m_startField->blockSignals(true);
    m_endField->blockSignals(true);
}

// A scene from 1.5 to 4 at speed 2 gives its upper-case id followed by "-1.5-4-2". The text is
// only compared for equality, never split again, so a minus sign inside a number does no harm.
QString RecorderSceneFields::key(const RecorderClip& clip)
{
    return QStringList{clip.id.toString(QUuid::WithoutBraces).toUpper(), shortest(clip.start), shortest(clip.end),
                       shortest(clip.speed)}
        .join(QLatin1Char('-'));
}

bool RecorderSceneFields::canApply(const RecorderClip& clip, double start, double end)
{
    // Only the range is replaced. The scene keeps its own speed and source, so a rule that weighs
    // the range against them sees the real combination.
    const RecorderClip candidate{clip.id, clip.sourceURL, start, end, clip.speed};
    // validate reports a refused range by throwing. Whatever it throws becomes false here, so that
    // a half-finished range greys out the button instead of raising an error out of a signal
    // handler.
    try {
        candidate.validate();
        return true;
    } catch (...) {
        return false;
    }
}

void RecorderSceneFields::refresh()
{
    m_startField->refresh();
    m_endField->refresh();
    // This looks at the committed values. Text still being typed has not reached m_start or m_end
    // and leaves the button as it was.
    m_apply->setEnabled(canApply(m_clip, m_start, m_end));
}

// ---- the two groups ----------------------------------------------------------

RecorderSceneControls::RecorderSceneControls(SystemAppearance& appearance, VideoEditModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_trimStartEditing(editGroupCallback(model))
    , m_trimEndEditing(editGroupCallback(model))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(20);

    auto* trimRows = new QWidget;
    QVBoxLayout* rows = rowsOf(trimRows);
    // The bindings capture this pointer instead of the controls, so they depend only on the model,
    // which outlives both.
    VideoEditModel* edited = &m_model;
    m_trimStart = new RecorderNumberField(
        QStringLiteral("Start (seconds)"), {[edited] { return edited->trimStart(); }, [edited](double value) { edited->setTrimStart(value); }},
        m_trimStartEditing, trimRows);
    m_trimEnd = new RecorderNumberField(
        QStringLiteral("End (seconds)"), {[edited] { return edited->trimEnd(); }, [edited](double value) { edited->setTrimEnd(value); }},
        m_trimEndEditing, trimRows);
    auto* here = new QHBoxLayout;
    here->setContentsMargins(0, 0, 0, 0);
    auto* startHere = new QPushButton(QStringLiteral("Start here"), trimRows);
    auto* endHere = new QPushButton(QStringLiteral("End here"), trimRows);
    startHere->setAutoDefault(false);
    endHere->setAutoDefault(false);
    m_startHere = startHere;
    m_endHere = endHere;
    here->addWidget(startHere);
    here->addWidget(endHere);
    here->addStretch(1);
    rows->addWidget(m_trimStart);
    rows->addWidget(m_trimEnd);
    rows->addLayout(here);
    // The second argument picks the edge: with the playhead at 3.2, "Start here" calls
    // setTrim(3.2, true, false) and "End here" calls setTrim(3.2, false, false). The playhead is
    // read at the click.
    connect(startHere, &QAbstractButton::clicked, this,
            [edited] { edited->setTrim(edited->playhead(), true, false); });
    connect(endHere, &QAbstractButton::clicked, this,
            [edited] { edited->setTrim(edited->playhead(), false, false); });
    m_trimGroup = new RecorderControlGroup(appearance, QStringLiteral("Export trim"), {}, trimRows, this);
    stack->addWidget(m_trimGroup);

    m_sceneRows = new QWidget;
    QVBoxLayout* sceneRows = rowsOf(m_sceneRows);
    QStringList labels;
    for (double speed : speeds())
        labels << speedLabel(speed);
    m_speed = new InspectorPicker(QStringLiteral("Speed"), labels,
                                  [this](int index) {
                                      // The scene is looked up at the time of the pick, because
                                      // the picker is made once and serves whichever scene is
                                      // selected then. An index outside the list, such as -1 for
                                      // no option, changes nothing.
                                      const RecorderClip* scene = selectedScene();
                                      if (scene && index >= 0 && index < int(speeds().size()))
                                          m_model.setSceneSpeed(scene->id, speeds()[size_t(index)]);
                                  },
                                  m_sceneRows);
    sceneRows->addWidget(m_speed);
    m_sceneGroup = new RecorderControlGroup(appearance, QStringLiteral("Selected scene"), {}, m_sceneRows, this);
    stack->addWidget(m_sceneGroup);

    refresh();
}

RecorderSceneControls::~RecorderSceneControls()
{
    // The fields are children and are deleted after this body, by the base class. Without the
    // block, one losing the focus at that point would still commit its text into the model.
    m_trimStart->blockSignals(true);
    m_trimEnd->blockSignals(true);
}

// The picker's labels are made from this list in the same order, so an index means the same speed
// in both. All six values are exact in binary, which lets refresh compare them with ==.
const std::vector<double>& RecorderSceneControls::speeds()
{
    static const std::vector<double> options{0.25, 0.5, 1, 1.5, 2, 4};
    return options;
}

QString RecorderSceneControls::speedLabel(double speed)
{
    return QString::number(speed, 'f', 2) + QStringLiteral("\u00D7");
}

// The result points into the model's list. Use it before anything changes the clips, and copy the
// id for later use.
const RecorderClip* RecorderSceneControls::selectedScene() const
{
    const std::optional<QUuid>& id = m_model.selectedClipID();
    if (!id)
        return nullptr;
    const auto& clips = m_model.clips();
    const auto scene = std::find_if(clips.begin(), clips.end(), [&](const RecorderClip& c) { return c.id == *id; });
    return scene == clips.end() ? nullptr : &*scene;
}

void RecorderSceneControls::refresh()
{
    m_trimStart->refresh();
    m_trimEnd->refresh();

    const RecorderClip* scene = selectedScene();
    m_sceneGroup->setVisible(scene != nullptr);
    if (!scene) {
        // Losing the selection drops the pending range as well: selecting the same scene again
        // builds fields that start from its stored range.
        if (m_fields) {
            m_fields->hide();
            m_fields->deleteLater();
            m_fields = nullptr;
            m_fieldsKey.clear();
        }
        return;
    }
    const QString key = RecorderSceneFields::key(*scene);
    // Model changes that leave the scene's id, range and speed alone stop here, so a pending range
    // survives them. Applying a new range changes the key and brings fresh fields.
    if (!m_fields || key != m_fieldsKey) {
        if (m_fields) {
            // Its signal may be what brought us here: it goes once that ends.
            m_fields->hide();
            m_fields->deleteLater();
        }
        VideoEditModel* edited = &m_model;
        // The apply action can run long after this call, so it keeps a copy of the id and not the
        // scene pointer.
        const QUuid id = scene->id;
        m_fields = new RecorderSceneFields(
            *scene, [edited, id](double start, double end) { edited->trimScene(id, start, end); }, scene->start,
            scene->end, editGroupCallback(m_model), m_sceneRows);
        m_fieldsKey = key;
        // Index 0 keeps the fields above the speed picker, which was added once in the constructor
        // and stays.
        static_cast<QVBoxLayout*>(m_sceneRows->layout())->insertWidget(0, m_fields);
    }
    const auto& options = speeds();
    // A speed of 1.5 is found at index 3. A speed that is not offered, such as 3, gives -1.
    const auto chosen = std::find(options.begin(), options.end(), scene->speed);
    m_speed->showOption(chosen == options.end() ? -1 : int(chosen - options.begin()));
}

} // namespace pierlane
