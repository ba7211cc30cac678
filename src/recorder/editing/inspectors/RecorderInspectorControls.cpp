/*
 * Builds the inspector's small controls and the callback that brackets a run of edits into one
 * group of the model. User input travels outward: the picker and the segments pass the chosen
 * index to the function given at construction. Model values travel inward through showOption() and
 * showChosen(), which do not call that function, so showing a value does not write it back. The
 * hairline and the note colour themselves from the appearance, once at construction and again at
 * each settings change.
 */
#include "recorder/editing/inspectors/RecorderInspectorControls.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/WidgetStyle.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

namespace pierlane {

namespace {

// One control's open group.
class HeldEditGroup {
public:
    explicit HeldEditGroup(VideoEditModel& model) : m_model(model) {}
    // A control destroyed in the middle of a drag still closes its group, so the model has to
    // outlive the callback.
    ~HeldEditGroup() { set(false); }
    HeldEditGroup(const HeldEditGroup&) = delete;
    HeldEditGroup& operator=(const HeldEditGroup&) = delete;

    void set(bool open)
    {
        // Repeated calls count once: open, open, close gives the model one begin and one end, and
        // a close without an open gives it nothing.
        if (open == m_open)
            return;
        m_open = open;
        if (open)
            m_model.beginEditGroup();
        else
            m_model.endEditGroup();
    }

private:
    VideoEditModel& m_model;
    bool m_open = false;
};

} // namespace

std::function<void(bool)> editGroupCallback(VideoEditModel& model)
{
    // std::function needs a copyable target and the group is not copyable. Through the shared
    // pointer all copies of the callback work on the same open state, and the group is closed at
    // the latest when the last copy goes.
    auto held = std::make_shared<HeldEditGroup>(model);
    return [held](bool open) { held->set(open); };
}

QFont inspectorDigitsFont()
{
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont caption = RecorderStyle::caption();
    // A font sized in points reports a pixel size of -1, so the size is copied in whichever unit
    // the caption uses.
    if (caption.pixelSize() > 0)
        digits.setPixelSize(caption.pixelSize());
    else
        digits.setPointSizeF(caption.pointSizeF());
    return digits;
}

InspectorHairline::InspectorHairline(SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The line is nothing but the widget's background, filled with the Window colour that
    // restyle() sets.
    setAutoFillBackground(true);
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &InspectorHairline::restyle);
    restyle();
}

void InspectorHairline::restyle()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Window, RecorderStyle::hairline(m_appearance.dark()));
    setPalette(colours);
}

InspectorNote::InspectorNote(SystemAppearance& appearance, const QString& text, QWidget* parent)
    : QLabel(text, parent)
    , m_appearance(appearance)
{
    setWordWrap(true);
    // Keeps Qt from guessing the format: characters that look like markup are shown as they are.
    setTextFormat(Qt::PlainText);
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &InspectorNote::restyle);
    restyle();
}

void InspectorNote::restyle()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, WidgetStyle::secondary(m_appearance.dark()));
    setPalette(colours);
}

InspectorPicker::InspectorPicker(const QString& label, const QStringList& options, std::function<void(int)> chosen,
                                 QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(label, this);
    m_box = new QComboBox(this);
    m_box->addItems(options);
    m_box->setAccessibleName(label);
    m_label->setBuddy(m_box);
    row->addWidget(m_label);
    row->addWidget(m_box, 1);
    // Only what the user picks is written; shown values come through show().
    connect(m_box, &QComboBox::activated, this, [chosen = std::move(chosen)](int index) {
        if (chosen)
            chosen(index);
    });
}

void InspectorPicker::showOption(int index)
{
    // Stops the box's change signals while a model value is shown. An index of -1 leaves the box
    // without a selection.
    const QSignalBlocker quiet(m_box);
    m_box->setCurrentIndex(index);
}

InspectorSegments::InspectorSegments(const QString& label, const QStringList& segments,
                                     std::function<void(int)> chosen, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new QLabel(label, this));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    for (int i = 0; i < segments.size(); ++i) {
        auto* segment = new QPushButton(segments[i], this);
        segment->setCheckable(true);
        // Inside a dialog, a push button could otherwise become the default one and be pressed by
        // the Return key.
        segment->setAutoDefault(false);
        // The segments share the width there is, however long their titles.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The id is the segment's position, so the index passed to `chosen`, the one from
        // current() and the one for segment() agree.
        m_group->addButton(segment, i);
        m_segments.push_back(segment);
        row->addWidget(segment, 1);
    }
    column->addLayout(row);
    setAccessibleName(label);
    connect(m_group, &QButtonGroup::idClicked, this, [chosen = std::move(chosen)](int index) {
        if (chosen)
            chosen(index);
    });
}

QAbstractButton* InspectorSegments::segment(int index) const
{
    return index >= 0 && index < count() ? m_segments[size_t(index)] : nullptr;
}

int InspectorSegments::current() const
{
    // Gives -1 while no segment is checked, as after construction.
    return m_group->checkedId();
}

void InspectorSegments::showChosen(int index)
{
    // An exclusive group keeps one button checked: let go of it to show none.
    m_group->setExclusive(false);
    // With three segments, 1 checks the middle one and unchecks the others; -1, or any other index
    // out of range, leaves all three unchecked.
    for (int i = 0; i < count(); ++i) {
        const QSignalBlocker quiet(m_segments[size_t(i)]);
        m_segments[size_t(i)]->setChecked(i == index);
    }
    m_group->setExclusive(true);
}

} // namespace pierlane
