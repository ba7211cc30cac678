/*
 * Builds a settings section of two pickers, two switches and three sliders, and keeps it in step
 * with the user defaults. A user's change is written at once under the control's key; a change to
 * one of those keys elsewhere makes reload() read all of them again. While reload() sets the
 * controls, m_reloading silences their handlers, so showing a value never writes it back.
 */
#include "dock/visibility/DockTimingSettings.h"

#include "platform/UserDefaults.h"
#include "widgets/kit/SettingsToggle.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int stepsPerSecond = 100; // the sliders move in steps of 0.01 s

QString durationText(double seconds)
{
    return QString::number(seconds, 'f', 2) + QStringLiteral(" s");
}

QComboBox* picker(QWidget* parent, const QList<std::pair<QString, QString>>& choices)
{
    // The stored value travels as item data, apart from the title shown, so rewording a title
    // leaves saved settings valid.
    auto* box = new QComboBox(parent);
    for (const auto& [title, value] : choices)
        box->addItem(title, value);
    return box;
}

} // namespace

DockTimingSettings::DockTimingSettings(UserDefaults* defaults, QWidget* parent)
    : SettingsSection(QStringLiteral("Desktops & displays"), parent)
    , m_defaults(defaults)
{
    Q_ASSERT(m_defaults);
    QFont small = font();
    small.setPixelSize(11);

    auto pickerRow = [&](const QString& title, QComboBox* box) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(title, this);
        label->setBuddy(box);
        box->setAccessibleName(title);
        box->setFont(small);
        row->addWidget(label);
        row->addStretch(1);
        row->addWidget(box);
        addContent(row);
    };

    m_space = picker(this, {{QStringLiteral("All desktops"), QStringLiteral("all")},
                            {QStringLiteral("Active Space"), QStringLiteral("active")}});
    pickerRow(QStringLiteral("Show on"), m_space);
    m_display = picker(this, {{QStringLiteral("Primary display"), QStringLiteral("primary")},
                              {QStringLiteral("Follow bottom-edge reveal"), QStringLiteral("edge")}});
    pickerRow(QStringLiteral("Display"), m_display);

    m_fullscreen = new SettingsToggle(QStringLiteral("Hide over fullscreen apps"), this);
    addContent(m_fullscreen);
    m_overlap = new SettingsToggle(QStringLiteral("Hide when an app overlaps the dock"), this);
    addContent(m_overlap);

    // Key, fallback, lower and upper bound, the times in seconds. These must be filled in before
    // addDurationRow(), which takes the slider's range from them.
    m_rows[0] = {hideDelayKey, 0.5, 0, 2};
    m_rows[1] = {revealDelayKey, 0.28, 0.08, 2};
    m_rows[2] = {durationKey, 0.22, 0, 0.6};
    addDurationRow(0, QStringLiteral("Hide delay"));
    addDurationRow(1, QStringLiteral("Fullscreen edge dwell"));
    addDurationRow(2, QStringLiteral("Slide duration"));

    auto writeChoice = [this](QComboBox* box, const QString& key) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, box, key](int index) {
            // An index of -1 means nothing is selected, and there is no value to write.
            if (!m_reloading && index >= 0)
                m_defaults->setValue(key, box->itemData(index).toString());
        });
    };
    writeChoice(m_space, spaceKey);
    writeChoice(m_display, displayKey);
    connect(m_fullscreen, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_reloading)
            m_defaults->setValue(fullscreenKey, on);
    });
    connect(m_overlap, &QAbstractButton::toggled, this, [this](bool on) {
        if (!m_reloading)
            m_defaults->setValue(overlapKey, on);
    });

    // The handlers are connected by now, but m_reloading keeps the first fill from storing
    // fallbacks as if the user had chosen them.
    reload();
    // Other writers of the same keys (the status menu, a second window).
    connect(m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        static const QStringList keys{spaceKey, displayKey, hideDelayKey, revealDelayKey,
                                      durationKey, fullscreenKey, overlapKey};
        if (keys.contains(key))
            reload();
    });
}

void DockTimingSettings::addDurationRow(int index, const QString& title)
{
    DurationRow& row = m_rows[index];
    auto* layout = new QHBoxLayout;
    auto* label = new QLabel(title, this);
    label->setFixedWidth(140);
    layout->addWidget(label);

    row.slider = new QSlider(Qt::Horizontal, this);
    // Whole slider steps: bounds of 0.08 and 2 seconds become 8 and 200.
    row.slider->setRange(int(std::lround(row.lower * stepsPerSecond)), int(std::lround(row.upper * stepsPerSecond)));
    row.slider->setSingleStep(1);
    row.slider->setPageStep(10);
    row.slider->setAccessibleName(title);
    layout->addWidget(row.slider, 1);

    row.value = new QLabel(this);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // pixelSize() is -1 for a font sized in points, and setPixelSize() needs a positive number,
    // hence the 12.
    digits.setPixelSize(font().pixelSize() > 0 ? font().pixelSize() : 12);
    row.value->setFont(digits);
    // A fixed width, like the title's, lines up the three sliders and keeps them still as the
    // digits change.
    row.value->setFixedWidth(48);
    row.value->setAlignment(Qt::AlignCenter);
    layout->addWidget(row.value);
    addContent(layout);

    // The row is looked up by index at each change; m_rows is a member array, so the index stays
    // good as long as this object lives.
    connect(row.slider, &QSlider::valueChanged, this, [this, index](int steps) {
        if (m_reloading)
            return;
        const double seconds = double(steps) / stepsPerSecond;
        m_rows[index].value->setText(durationText(seconds));
        m_defaults->setValue(m_rows[index].key, seconds);
    });
}

void DockTimingSettings::reload()
{
    m_reloading = true;
    // findData() gives -1 for a stored value that is not among the choices. The picker then shows
    // no selection, and the stored value is left alone.
    auto select = [](QComboBox* box, const QString& value) { box->setCurrentIndex(box->findData(value)); };
    select(m_space, m_defaults->stringValue(spaceKey).value_or(QStringLiteral("all")));
    select(m_display, m_defaults->stringValue(displayKey).value_or(QStringLiteral("edge")));
    // An absent key falls back to on for this switch and to off for the next.
    m_fullscreen->setChecked(m_defaults->boolValue(fullscreenKey).value_or(true));
    m_overlap->setChecked(m_defaults->boolValue(overlapKey).value_or(false));
    for (DurationRow& row : m_rows) {
        const double seconds = m_defaults->doubleValue(row.key).value_or(row.fallback);
        // The slider takes only positions in its range: a hide delay of 3 goes to 200, and NaN or
        // infinity to the lower bound. Rounding matters because 0.29 * 100 falls just short of 29
        // in floating point and would be cut to 28.
        row.slider->setValue(int(std::lround(std::clamp(std::isfinite(seconds) ? seconds : row.lower,
                                                        row.lower, row.upper) * stepsPerSecond)));
        row.value->setText(durationText(seconds));
    }
    // Lowered only after the last control is set; earlier, the remaining sliders would write their
    // values back.
    m_reloading = false;
}

} // namespace pierlane
