/*
 * Lays out five round controls, with captions when there is room, from what the utility kit
 * reports at that moment. Rather than updating controls in place, rebuild deletes the whole row
 * and makes a new one; kit toggles, changed action outcomes, a new width and a new colour scheme
 * all lead there. Other environment changes are passed on to the existing controls. The kit is
 * held weakly throughout, so the row and its button actions tolerate its destruction.
 */
#include "widgets/SystemControlsWidget.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/utility/UtilityKit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace pierlane {

namespace {

// The kit asks for a radio reading when it offers one; a kit without it has
// nothing to refresh.
template <typename Kit>
auto systemControlsAskRadios(Kit& kit, int) -> decltype(kit.refreshRadios(), void())
{
    kit.refreshRadios();
}
// The fallback for a kit without refreshRadios(), for which the overload above drops out of the
// choice. When both fit, the caller's literal 0 matches int exactly and the first one wins over
// the conversion to long.
template <typename Kit>
void systemControlsAskRadios(Kit&, long)
{
}

// The joined network's name when the kit publishes one.
template <typename Kit>
auto systemControlsNetworkName(const Kit& kit, int) -> decltype(QString(kit.wifiName()))
{
    return kit.wifiName();
}
// Chosen in the same way when the kit has no wifiName() that converts to a QString.
template <typename Kit>
QString systemControlsNetworkName(const Kit&, long)
{
    return {};
}

QFont systemControlsCaptionFont()
{
    QFont font = QApplication::font();
    // A fixed pixel size, so captions keep the application's font family but not its size.
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

SystemControlsWidget::SystemControlsWidget(DockStore& store, UtilityKit& kit, const WidgetMetrics& metrics, double width,
                                           QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_kit(&kit)
    , m_metrics(metrics)
    , m_width(width)
{
    setToolTip(rowHelp);
    // rebuild() adds the row to layout(), so this layout must exist before the first call at the
    // end of the constructor.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&kit, &UtilityKit::togglesChanged, this, &SystemControlsWidget::rebuild);
    // Of the kit's texts only the outcomes of this row's own actions concern
    // it; other texts change often and leave the row alone.
    connect(&kit, &UtilityKit::textsChanged, this, [this] {
        // m_outcomes holds the texts the present row was built with, so a rebuild happens only
        // when one of the three differs from what is on show.
        if (m_kit && outcomes(*m_kit) != m_outcomes)
            rebuild();
    });
    rebuild();
}

bool SystemControlsWidget::showsCaptions(double metricsHeight, double width)
{
    return metricsHeight >= 70 && width >= 300;
}

double SystemControlsWidget::controlDiameter(double metricsHeight, double width)
{
    // The width limit is lower than the one for captions: a face 70 high and 260 wide has controls
    // of 32 but no captions, while one 69 high has 27 at any width.
    return metricsHeight >= 70 && width >= 240 ? 32 : 27;
}

QString SystemControlsWidget::wifiLabel(bool on, const QString& networkName)
{
    return on ? QStringLiteral("Turn Wi-Fi off \u00B7 ") + networkName : QStringLiteral("Turn Wi-Fi on");
}

QString SystemControlsWidget::radioLabel(const QString& label, bool present, const QString& radio,
                                         const QString& failure)
{
    // A failure comes first, so it is shown even when the radio is also absent.
    if (!failure.isEmpty())
        return failure;
    return present ? label : radio + QStringLiteral(" unavailable");
}

QStringList SystemControlsWidget::outcomes(const UtilityKit& kit)
{
    // rebuild() reads this list by position, so the order has to match its indexes 0, 1 and 2.
    return {kit.actionStatus(UtilityKit::Action::wifi), kit.actionStatus(UtilityKit::Action::bluetooth),
            kit.actionStatus(UtilityKit::Action::focus)};
}

void SystemControlsWidget::setWidgetWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    // The width decides both the diameter and the captions, which are fixed when the row is built.
    rebuild();
}

void SystemControlsWidget::setEnvironment(const WidgetEnvironment& environment)
{
    if (environment == m_environment)
        return;
    // Has to be compared before m_environment is overwritten, or the two would always be equal.
    const bool schemeChanged = environment.darkAppearance != m_environment.darkAppearance;
    m_environment = environment;
    // Accents and caption colours are picked during rebuild(), so a new scheme needs a new row,
    // which also receives the rest of the environment. For other changes the controls are kept.
    if (schemeChanged) {
        rebuild();
        return;
    }
    for (CircularControl* control : controls())
        control->setEnvironment(environment);
}

QList<CircularControl*> SystemControlsWidget::controls() const
{
    // Children are listed in the order they were created, which gives left to right. The list is
    // empty when the kit was gone at the last rebuild.
    return m_row ? m_row->findChildren<CircularControl*>(QString(), Qt::FindDirectChildrenOnly) : QList<CircularControl*>();
}

QList<QLabel*> SystemControlsWidget::captions() const
{
    // Only direct children count, so a label that a control might hold inside itself would not be
    // taken for a caption.
    return m_row ? m_row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly) : QList<QLabel*>();
}

void SystemControlsWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the row comes on screen the radios are read again (the kit
    // limits this to one probe a second); a preview kit probes nothing.
    if (m_kit && !m_kit->isPreview())
        systemControlsAskRadios(*m_kit, 0);
}

void SystemControlsWidget::rebuild()
{
    // Deleting the row also deletes its controls and captions and takes it out of the layout. The
    // pointer is cleared at once because the early return below would otherwise leave it dangling
    // for controls() and captions().
    delete m_row;
    m_row = nullptr;
    if (!m_kit)
        return;
    UtilityKit& kit = *m_kit;
    m_row = new QWidget(this);
    layout()->addWidget(m_row);

    const double diameter = controlDiameter(m_metrics.height, m_width);
    const bool captioned = showsCaptions(m_metrics.height, m_width);
    // The captions and glyphs write in the dock's colour scheme.
    const QColor primary = WidgetStyle::primary(m_environment.darkAppearance);
    const QColor secondary = WidgetStyle::secondary(m_environment.darkAppearance);
    QPointer<UtilityKit> weakKit(&kit);

    struct Column {
        QString symbol;
        QString label;
        QColor accent;
        bool selected;
        std::optional<QString> templateImage;
        QString caption;
        QColor captionColour;
        std::function<void()> action;
    };
    // Wraps a kit method as a button action. The pointer is checked at the moment of the click, so
    // the action does nothing once the kit is destroyed.
    const auto onKit = [weakKit](void (UtilityKit::*member)()) {
        return [weakKit, member] {
            if (weakKit)
                (weakKit.data()->*member)();
        };
    };
    const bool wifi = kit.wifiOn();
    const bool bluetooth = kit.bluetoothOn();
    const bool focus = kit.focusOn();
    // Each control says what went wrong the last time its own action ran,
    // and a radio the system does not have says so.
    m_outcomes = outcomes(kit);
    // The order here is the order on screen and in controls(). With Wi-Fi present but off and no
    // failure, the first entry gets "wifi.slash", "Turn Wi-Fi on", no selection and a secondary
    // caption. Focus has no presence check, so it picks between failure and label itself; Displays
    // and Keyboard have no on state and are never selected.
    const std::vector<Column> columns = {
        {wifi ? QStringLiteral("wifi") : QStringLiteral("wifi.slash"),
         radioLabel(wifiLabel(wifi, systemControlsNetworkName(kit, 0)), kit.wifiPresent(), QStringLiteral("Wi-Fi"),
                    m_outcomes.at(0)),
         WidgetStyle::blue(), wifi, std::nullopt, QStringLiteral("Wi-Fi"), wifi ? primary : secondary,
         onKit(&UtilityKit::toggleWiFi)},
        {QStringLiteral("gearshape"),
         radioLabel(bluetooth ? QStringLiteral("Turn Bluetooth off") : QStringLiteral("Turn Bluetooth on"),
                    kit.bluetoothPresent(), QStringLiteral("Bluetooth"), m_outcomes.at(1)),
         WidgetStyle::blue(), bluetooth, QStringLiteral("BluetoothTemplate"), QStringLiteral("BT"),
         bluetooth ? primary : secondary, onKit(&UtilityKit::toggleBluetooth)},
        {QStringLiteral("sun.max.fill"), QStringLiteral("Open Displays"), primary, false, std::nullopt,
         QStringLiteral("Display"), secondary, onKit(&UtilityKit::openDisplays)},
        {QStringLiteral("moon.fill"),
         m_outcomes.at(2).isEmpty() ? (focus ? QStringLiteral("Turn Focus off") : QStringLiteral("Turn Focus on"))
                                    : m_outcomes.at(2),
         WidgetStyle::purple(), focus, std::nullopt, QStringLiteral("Focus"), focus ? primary : secondary,
         onKit(&UtilityKit::toggleFocus)},
        {QStringLiteral("keyboard"), QStringLiteral("Open Keyboard settings"), primary, false, std::nullopt,
         QStringLiteral("Keys"), secondary, onKit(&UtilityKit::openKeyboard)},
    };

    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Equal stretches before and after the columns keep the group centred across the face; those
    // in each stack do the same vertically.
    row->addStretch(1);
    for (const Column& column : columns) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addStretch(1);
        // The parent must be m_row itself, since controls() searches only its direct children.
        auto* control = new CircularControl(column.symbol, column.label, column.accent, column.selected, diameter, false,
                                            false, column.templateImage, column.action, m_row);
        control->setEnvironment(m_environment);
        stack->addWidget(control, 0, Qt::AlignHCenter);
        if (captioned) {
            auto* caption = new QLabel(column.caption, m_row);
            caption->setFont(systemControlsCaptionFont());
            // Starts from the label's own palette and replaces only WindowText, the role a QLabel
            // draws its text in.
            QPalette palette = caption->palette();
            palette.setColor(QPalette::WindowText, column.captionColour);
            caption->setPalette(palette);
            caption->setAlignment(Qt::AlignHCenter);
            stack->addWidget(caption, 0, Qt::AlignHCenter);
        }
        stack->addStretch(1);
        row->addLayout(stack);
    }
    row->addStretch(1);
}

} // namespace pierlane
