/*
 * Builds one settings page as a scroll area with a single card, whose controls depend on the page
 * asked for. Data runs in a circle: a control writes to the preferences, their change signals run
 * refresh(), and refresh() copies the stored values back into the controls that this page has. The
 * m_refreshing flag breaks that circle, so a value being displayed is not written back. The card
 * has to exist before its build method runs, and the controls before the first refresh. The pages
 * are created on request by the factories registered at the end.
 */
#include "notch/NotchSettings.h"
#include "widgets/SettingsPageRegistry.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/SettingsPicker.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SettingsToggle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// The slider range, the value written on a move and the position set by refresh() all convert with
// this step, so they have to change together: position 7 stands for 14 px.
constexpr int notchAdjustmentStep = 2; // the adjustment sliders move in steps of 2 px
// Used in both directions: a speed of 1.5 is position 15, and position 15 is written back as 1.5.
constexpr int notchSpeedStepsPerUnit = 10; // the speed slider moves in steps of 0.1

QFont notchSettingsDigits(int pixelSize)
{
    // In a fixed-pitch font every digit has the same width, so a number does not jitter while its
    // slider is dragged.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(pixelSize);
    return digits;
}

// A button of the page: the settings press style on a faint raised capsule,
// as the other settings pages draw theirs.
SettingsPressButton* notchSettingsButton(SystemAppearance& appearance, const QString& title, QWidget* parent)
{
    auto* button = new SettingsPressButton(appearance, title, SettingsPressStyle{true}, parent);
    button->setAccessibleName(title);
    button->setPadding(12, 5);
    button->setCapsule(SettingsStyle::raised());
    return button;
}

// A segment of a two-way picker: the chosen one filled with the accent.
QString notchSegmentStyle()
{
    const QColor accent = SettingsStyle::accent();
    // The single arg() call fills both places marked %1, so the fill and the border of the checked
    // segment get the same colour.
    return QStringLiteral("QPushButton { padding: 2px 14px; border: 1px solid rgba(255,255,255,40); border-radius: 5px; "
                          "background: rgba(255,255,255,14); color: rgba(255,255,255,240); }"
                          "QPushButton:checked { background: %1; color: black; border-color: %1; }")
        .arg(accent.name());
}

// Turns a stored value into a slider position by dividing, rounding and clamping. Halves round
// away from zero: 15 px with a step of 2 is 7.5 and becomes 8, and -15 px becomes -8. An infinite
// or NaN value goes to the lower end, since it cannot be rounded to an integer.
int notchSliderPosition(double value, double unitsPerStep, int lower, int upper)
{
    if (!std::isfinite(value))
        return lower;
    return std::clamp(int(std::lround(value / unitsPerStep)), lower, upper);
}

} // namespace

NotchSettings::NotchSettings(DockStore& store, NotchPreferences& preferences, SystemAppearance& appearance,
                             SettingsPage page, bool showsEnabledToggle, QWidget* parent)
    : QScrollArea(parent)
    , m_store(&store)
    , m_preferences(&preferences)
    , m_appearance(appearance)
    , m_page(page)
    , m_showsEnabledToggle(showsEnabledToggle)
{
    setObjectName(QStringLiteral("NotchSettings"));
    QVBoxLayout* column = prepareSettingsPage(this, QStringLiteral("NotchSettings.content"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->setSpacing(18);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    // The content widget is the parent of the switch and the card. Disabling it further down
    // therefore disables all controls at once, while the scroll area around it can still be
    // scrolled.
    m_column = column->parentWidget();

    if (m_showsEnabledToggle) {
        m_enabled = new SettingsToggle(QStringLiteral("Enable Notch"), m_column);
        m_enabled->setObjectName(QStringLiteral("PierLane.Settings.NotchEnabled"));
        QFont heading = m_enabled->font();
        heading.setPixelSize(13);
        heading.setWeight(QFont::Medium);
        m_enabled->setFont(heading);
        // setChecked() in refresh() emits toggled as well; the flag tells that apart from a click
        // by the user.
        connect(m_enabled, &QAbstractButton::toggled, this, [this](bool on) {
            if (!m_refreshing && m_preferences)
                m_preferences->setEnabled(on);
        });
        column->addWidget(m_enabled);
    }

    // The build methods add their rows to m_card, so it is created first. A page not listed here
    // leaves it null and gets no card.
    switch (page) {
    case SettingsPage::companion:
        m_card = new SettingsSection(QStringLiteral("Your notch"), m_column);
        buildCompanion();
        break;
    case SettingsPage::notchLayout:
        m_card = new SettingsSection(QStringLiteral("Shape & motion"), m_column);
        buildLayout();
        break;
    case SettingsPage::notchInteractions:
        m_card = new SettingsSection(QStringLiteral("Interactions"), m_column);
        buildInteractions();
        break;
    case SettingsPage::notchWidgets:
        m_card = new SettingsSection(QStringLiteral("Widgets"), m_column);
        buildWidgets();
        break;
    default:
        break;
    }
    if (m_card)
        column->addWidget(m_card);
    column->addStretch(1);
    // A preview store shows every control but lets none act.
    m_column->setEnabled(!store.isPreview());

    NotchPreferences* p = m_preferences;
    // For `auto` to be deduced, the pointers in one braced list must have the same type, so a
    // signal with other parameters needs a list or a connect of its own. refresh() takes no
    // arguments, and Qt drops those a signal carries.
    for (auto signal : {&NotchPreferences::widgetsChanged, &NotchPreferences::actionSidesChanged})
        connect(p, signal, this, &NotchSettings::refresh);
    for (auto signal : {&NotchPreferences::enabledChanged, &NotchPreferences::pinnedChanged,
                        &NotchPreferences::fileDropEnabledChanged, &NotchPreferences::showsActionItemsChanged,
                        &NotchPreferences::audioFeedbackEnabledChanged, &NotchPreferences::hidesNavigationChanged})
        connect(p, signal, this, &NotchSettings::refresh);
    for (auto signal : {&NotchPreferences::animationSpeedChanged, &NotchPreferences::widthAdjustmentChanged,
                        &NotchPreferences::heightAdjustmentChanged})
        connect(p, signal, this, &NotchSettings::refresh);
    connect(p, &NotchPreferences::homeActivityChanged, this, &NotchSettings::refresh);
    // The build methods leave the controls without their stored values; this call fills them in
    // once they all exist.
    refresh();
}

DockStore& NotchSettings::store() const
{
    return *m_store;
}

// Finds the segment by the id it was given in buildInteractions(). The result is null on pages
// that built no side pickers, because m_sides is empty there.
QAbstractButton* NotchSettings::sideButton(NotchActionItem item, NotchActionSide side) const
{
    const auto found = m_sides.find(item);
    if (found == m_sides.end())
        return nullptr;
    return found->second->button(int(side));
}

QString NotchSettings::adjustmentText(double value, const QString& unit)
{
    // Rounded before the sign is chosen, so -0.4 becomes 0 and reads "+0". 12 gives "+12" and -8
    // gives "-8", where the minus comes from the number itself. A value that is not finite is
    // shown as 0.
    const long whole = std::isfinite(value) ? std::lround(value) : 0;
    return (whole >= 0 ? QStringLiteral("+") : QString()) + QString::number(whole) + QLatin1Char(' ') + unit;
}

QString NotchSettings::speedText(double speed)
{
    // QString::number ignores the user's locale, so the decimal separator is a point everywhere: 1
    // is shown as "1.0×".
    return QString::number(speed, 'f', 1) + QStringLiteral("×");
}

// Both the home picker and the widget switches take their titles from here, so an activity has the
// same name in both. The title is for display only; the picker stores the raw value beside it.
QString NotchSettings::homeTitle(NotchActivity activity)
{
    return activity == NotchActivity::usage ? QStringLiteral("Agents") : rawValue(activity);
}

// Adds a switch as the next row of the card and ties it to one preference. The setter is passed as
// a member pointer, so one slot body serves every switch; the order of the calls is the order of
// the rows.
SettingsToggle* NotchSettings::addToggle(const QString& title, void (NotchPreferences::*setter)(bool))
{
    auto* toggle = new SettingsToggle(title, m_card);
    connect(toggle, &QAbstractButton::toggled, this, [this, setter](bool on) {
        if (!m_refreshing && m_preferences)
            (m_preferences->*setter)(on);
    });
    m_card->addContent(toggle);
    return toggle;
}

// Returns the label without placing it, because some callers give it a row of its own and another
// puts it into a row beside a button.
QLabel* NotchSettings::note(const QString& text, int pixelSize)
{
    auto* label = new QLabel(text, m_card);
    label->setWordWrap(true);
    QFont small = label->font();
    small.setPixelSize(pixelSize);
    label->setFont(small);
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, SettingsStyle::muted());
    label->setPalette(muted);
    return label;
}

void NotchSettings::buildCompanion()
{
    m_pinned = addToggle(QStringLiteral("Keep open after hovering"), &NotchPreferences::setPinned);

    const QString homeLabel = QStringLiteral("Open on hover");
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(homeLabel, m_card);
    m_home = new QComboBox(m_card);
    SettingsPicker::apply(m_home);
    m_home->setAccessibleName(homeLabel);
    label->setBuddy(m_home);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(m_home);
    m_card->addContent(row);
    // The index is -1 when the list is cleared or nothing is selected, and there is no activity to
    // store then.
    connect(m_home, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing || index < 0 || !m_preferences)
            return;
        // The raw value travels as item data and is parsed back here; text that matches no
        // activity changes nothing.
        if (const auto activity = fromRawValue<NotchActivity>(m_home->itemData(index).toString()))
            m_preferences->setHomeActivity(*activity);
    });

    m_navigation = addToggle(QStringLiteral("Reveal navigation on hover"), &NotchPreferences::setHidesNavigation);

    m_open = notchSettingsButton(m_appearance, QStringLiteral("Open notch"), m_card);
    // The conditions are tested again at the click, because the enabled state of the button dates
    // from the last refresh and the store may have changed since.
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        if (m_store && m_store->canUseCompanion() && m_store->companionOpenHandler)
            m_store->companionOpenHandler(NotchActivity::home, false);
    });
    m_card->addContent(m_open, Qt::AlignLeading);

    m_card->addContent(note(
        QStringLiteral("Home brings music and calendar together. Home, Agents and tools live beside the camera cutout."),
        12));
}

// Adds a row of title, slider and number, and returns the slider. The number label is handed out
// through the reference parameter, so that refresh() can update its text later. The fixed widths
// of title and number make the sliders of both rows start and end at the same place.
QSlider* NotchSettings::addAdjustment(const QString& title, double lower, double upper, QLabel*& value,
                                      void (NotchPreferences::*setter)(double))
{
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignVCenter);
    auto* label = new QLabel(title, m_card);
    label->setFixedWidth(112);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(label);

    auto* slider = new QSlider(Qt::Horizontal, m_card);
    // The integer division drops any remainder: an upper limit of 25 would give position 12, which
    // is 24 px and still within the limit.
    slider->setRange(int(lower) / notchAdjustmentStep, int(upper) / notchAdjustmentStep);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    slider->setAccessibleName(title);
    row->addWidget(slider, 1);

    value = new QLabel(m_card);
    value->setFont(notchSettingsDigits(12));
    value->setFixedWidth(56);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(value);
    m_card->addContent(row);

    // Connected after setRange(), which may move the initial value into the range and emit
    // valueChanged; connected earlier, that would be stored as if the user had chosen it. Sliders
    // track by default, so a drag writes each position it reports and not just the last one.
    connect(slider, &QSlider::valueChanged, this, [this, setter](int steps) {
        if (!m_refreshing && m_preferences)
            (m_preferences->*setter)(double(steps * notchAdjustmentStep));
    });
    return slider;
}

void NotchSettings::buildLayout()
{
    m_widthSlider = addAdjustment(QStringLiteral("Expanded width"), NotchPreferences::minimumWidthAdjustment,
                                  NotchPreferences::maximumWidthAdjustment, m_widthValue,
                                  &NotchPreferences::setWidthAdjustment);
    m_heightSlider = addAdjustment(QStringLiteral("Expanded height"), NotchPreferences::minimumHeightAdjustment,
                                   NotchPreferences::maximumHeightAdjustment, m_heightValue,
                                   &NotchPreferences::setHeightAdjustment);

    auto* speedRow = new QHBoxLayout;
    speedRow->setAlignment(Qt::AlignVCenter);
    speedRow->addWidget(new QLabel(QStringLiteral("Animation speed"), m_card));
    m_speedSlider = new QSlider(Qt::Horizontal, m_card);
    // Rounded, since a product that falls just below a whole number would lose a step if it were
    // truncated.
    m_speedSlider->setRange(int(std::lround(NotchPreferences::minimumAnimationSpeed * notchSpeedStepsPerUnit)),
                            int(std::lround(NotchPreferences::maximumAnimationSpeed * notchSpeedStepsPerUnit)));
    m_speedSlider->setSingleStep(1);
    m_speedSlider->setPageStep(2);
    m_speedSlider->setAccessibleName(QStringLiteral("Notch animation speed"));
    speedRow->addWidget(m_speedSlider, 1);
    m_speedValue = new QLabel(m_card);
    m_speedValue->setFont(notchSettingsDigits(12));
    m_speedValue->setFixedWidth(46);
    m_speedValue->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    speedRow->addWidget(m_speedValue);
    m_card->addContent(speedRow);
    // The cast makes this a floating-point division: position 15 gives 1.5, where an integer
    // division would give 1. As with the other sliders, the connection has to come after
    // setRange().
    connect(m_speedSlider, &QSlider::valueChanged, this, [this](int steps) {
        if (!m_refreshing && m_preferences)
            m_preferences->setAnimationSpeed(double(steps) / notchSpeedStepsPerUnit);
    });

    auto* resetRow = new QHBoxLayout;
    resetRow->setAlignment(Qt::AlignVCenter);
    // The note takes the flexible space, so it stays on one line where it fits.
    resetRow->addWidget(note(QStringLiteral("The compact outline always follows your computer’s camera cutout."), 11), 1);
    m_reset = notchSettingsButton(m_appearance, QStringLiteral("Reset"), m_card);
    // The sliders are not touched here; they follow through the preference signals that run
    // refresh(). The m_refreshing test is not needed, because refresh() does not click buttons.
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        if (m_preferences)
            m_preferences->resetDimensions();
    });
    resetRow->addWidget(m_reset);
    m_card->addContent(resetRow);
}

void NotchSettings::buildInteractions()
{
    m_fileDrop = addToggle(QStringLiteral("Widen sideways when dragging files"), &NotchPreferences::setFileDropEnabled);
    m_actionItems =
        addToggle(QStringLiteral("Show action circles beside the notch"), &NotchPreferences::setShowsActionItems);

    for (NotchActionItem item : allCases<NotchActionItem>()) {
        QString title = rawValue(item);
        // Needs a raw value of at least one character, as there would be no first character to
        // change otherwise.
        title[0] = title[0].toUpper();
        title += QStringLiteral(" position");
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(title, m_card);
        row->addWidget(label);
        row->addStretch(1);
        // The group only manages the exclusive choice and does not own its buttons. It belongs to
        // the page, while the segments belong to the card.
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (NotchActionSide side : allCases<NotchActionSide>()) {
            auto* segment = new QPushButton(rawValue(side), m_card);
            segment->setCheckable(true);
            segment->setStyleSheet(notchSegmentStyle());
            segment->setAccessibleName(title + QStringLiteral(": ") + rawValue(side));
            // The side itself is the button id. The click handler, sideButton() and refresh() all
            // rely on that, and it must not be -1, which asks the group to invent an id.
            group->addButton(segment, int(side));
            row->addWidget(segment);
        }
        // idClicked reports clicks only, so the setChecked() calls in refresh() do not arrive
        // here.
        connect(group, &QButtonGroup::idClicked, this, [this, item](int id) {
            if (!m_refreshing && m_preferences)
                m_preferences->setSide(NotchActionSide(id), item);
        });
        m_sides[item] = group;
        m_card->addContent(row);
    }

    m_audioFeedback =
        addToggle(QStringLiteral("Volume & audio connection feedback"), &NotchPreferences::setAudioFeedbackEnabled);
    m_card->addContent(
        note(QStringLiteral("Timers, recording and saved files stay within reach when the notch closes."), 11));
}

void NotchSettings::buildWidgets()
{
    m_card->addContent(note(QStringLiteral("Choose the activities available on hover and beside the notch. All tools "
                                           "remain available in the top menu."),
                            12));
    // Home gets no switch, as it cannot be turned off: refresh() always puts it first in the home
    // picker.
    for (NotchActivity activity : availableNotchActivities()) {
        if (activity == NotchActivity::home)
            continue;
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* mark = new QLabel(m_card);
        if (activity == NotchActivity::usage) {
            mark->setText(QStringLiteral(">_"));
            mark->setFont(notchSettingsDigits(12));
        } else {
            mark->setPixmap(SymbolCatalog::pixmap(symbol(activity), 14, SettingsStyle::primary(), devicePixelRatioF()));
            mark->setAccessibleName(QString()); // the switch names the tab
        }
        row->addWidget(mark);
        auto* toggle = new SettingsToggle(homeTitle(activity), m_card);
        connect(toggle, &QAbstractButton::toggled, this, [this, activity](bool on) {
            if (!m_refreshing && m_preferences)
                m_preferences->setWidget(activity, on);
        });
        row->addWidget(toggle, 1);
        // Kept by activity, so that refresh() can look up each switch's state in the list of
        // chosen widgets.
        m_widgetToggles.insert(activity, toggle);
        m_card->addContent(row);
    }
}

// Brings the controls in line with the preferences. A page builds only its own controls, and the
// null tests skip those of the other pages.
void NotchSettings::refresh()
{
    if (!m_preferences)
        return;
    const NotchPreferences& p = *m_preferences;
    // Set only after the early return, so it cannot stay on. Without it a stored width of 15 px
    // would be lost: the slider can only stand at position 8, and its signal would write 16 back.
    m_refreshing = true;
    if (m_enabled)
        m_enabled->setChecked(p.enabled());
    if (m_pinned)
        m_pinned->setChecked(p.pinned());
    if (m_navigation)
        m_navigation->setChecked(p.hidesNavigation());
    // The list is rebuilt because the choices depend on the chosen widgets. Clearing it emits
    // index -1, and the first item added then becomes current and emits index 0. Without the flag
    // that would store home as the preference, and the selection below would read back this
    // overwritten value.
    if (m_home) {
        QList<NotchActivity> choices{NotchActivity::home};
        choices += NotchPreferences::normalizedWidgets(p.widgets());
        m_home->clear();
        for (NotchActivity activity : choices)
            m_home->addItem(homeTitle(activity), rawValue(activity));
        // findData() returns -1 when the stored activity is not among the choices, which leaves
        // the picker without a selection.
        m_home->setCurrentIndex(m_home->findData(rawValue(p.homeActivity())));
    }
    // On a preview page this cannot enable the button, because a Qt widget stays disabled as long
    // as its parent is.
    if (m_open)
        m_open->setEnabled(m_store && m_store->canUseCompanion() && p.enabled());
    // buildLayout() creates the three sliders and their labels together, so one test covers them
    // all. The labels show the stored value and not the slider position: for 15 px the text is
    // "+15 pt" with the slider at 8.
    if (m_widthSlider) {
        m_widthSlider->setValue(notchSliderPosition(p.widthAdjustment(), notchAdjustmentStep, m_widthSlider->minimum(),
                                                    m_widthSlider->maximum()));
        m_widthValue->setText(adjustmentText(p.widthAdjustment(), QStringLiteral("pt")));
        m_heightSlider->setValue(notchSliderPosition(p.heightAdjustment(), notchAdjustmentStep,
                                                     m_heightSlider->minimum(), m_heightSlider->maximum()));
        m_heightValue->setText(adjustmentText(p.heightAdjustment(), QStringLiteral("pt")));
        m_speedSlider->setValue(notchSliderPosition(p.animationSpeed(), 1.0 / notchSpeedStepsPerUnit,
                                                    m_speedSlider->minimum(), m_speedSlider->maximum()));
        m_speedValue->setText(speedText(p.animationSpeed()));
    }
    if (m_fileDrop)
        m_fileDrop->setChecked(p.fileDropEnabled());
    if (m_actionItems)
        m_actionItems->setChecked(p.showsActionItems());
    if (m_audioFeedback)
        m_audioFeedback->setChecked(p.audioFeedbackEnabled());
    // Relies on buildInteractions() having added a button for every side. Checking one releases
    // the other, as the group is exclusive.
    for (const auto& [item, group] : m_sides)
        group->button(int(p.side(item)))->setChecked(true);
    const QList<NotchActivity> chosen = NotchPreferences::normalizedWidgets(p.widgets());
    // The map is empty on the other pages, so the loop does nothing there.
    for (auto it = m_widgetToggles.begin(); it != m_widgetToggles.end(); ++it)
        it.value()->setChecked(chosen.contains(it.key()));
    m_refreshing = false;
}

// The constructor connects to the preferences but not to the store, so a change in the store shows
// up here or at the next preference change.
void NotchSettings::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    refresh(); // whether the notch may open can have changed while hidden
}

void NotchSettings::registerPages(SettingsPageRegistry& pages, NotchPreferences& preferences)
{
    for (SettingsPage page : {SettingsPage::companion, SettingsPage::notchLayout, SettingsPage::notchInteractions,
                              SettingsPage::notchWidgets}) {
        // The factory keeps a reference to the preferences, which therefore have to outlive the
        // registry's use of it. The page comes from the request, so the same lambda body serves
        // all four entries. The appearance pointer is dereferenced and must not be null, and the
        // new page belongs to the given parent.
        pages.add(page, [&preferences](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
            return new NotchSettings(request.store, preferences, *request.services.appearance, request.page,
                                     request.showsSurfaceToggle, parent);
        });
    }
}

} // namespace pierlane
