/*
 * Shows one unit conversion and lets the user change its mode and value. Input goes one way and
 * display the other: the menu and the field write to the kit, and the kit's textsChanged signal
 * brings mode, value and result back through showKitValues. The face does no arithmetic of its
 * own. A snapshot face still shows the kit's values but writes nothing to it, and without a kit
 * the texts are empty.
 */
#include "widgets/UtilityUnitsFace.h"

#include "widgets/kit/MenuText.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/utility/UtilityKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

constexpr int unitsValueSize = 14;
constexpr int unitsResultSize = 11;
constexpr int unitsStackSpacing = 4;

QFont unitsFont(const QFont& base, int size)
{
    QFont result = base;
    result.setPixelSize(size);
    result.setWeight(QFont::Medium);
    return result;
}

} // namespace

UtilityUnitsFace::UtilityUnitsFace(UtilityKit* kit, WidgetMetrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_metrics(metrics)
    , m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("UnitsWidget"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(unitsStackSpacing);
    // The face takes the frame it is given; what does not fit is clipped.
    stack->setSizeConstraint(QLayout::SetNoConstraint);

    m_mode = new QToolButton(this);
    m_mode->setObjectName(QStringLiteral("UnitsMode"));
    m_mode->setAutoRaise(true);
    m_mode->setFocusPolicy(Qt::NoFocus);
    m_mode->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_mode->setPopupMode(QToolButton::InstantPopup);
    for (const QString& mode : UtilityKit::unitModes()) {
        QAction* entry = m_menu->addAction(mode);
        // The entry writes to the kit and leaves the button alone; its title changes when the kit
        // signals and showKitValues runs.
        connect(entry, &QAction::triggered, this, [this, mode] {
            if (m_kit && !m_environment.widgetSnapshot)
                m_kit->setUnitMode(mode);
        });
    }
    // The button does not take ownership of the menu, which stays with m_menu.
    m_mode->setMenu(m_menu.get());
    stack->addWidget(m_mode, 0, Qt::AlignLeft);

    auto* row = new QHBoxLayout;
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("UnitsValue"));
    m_value->setPlaceholderText(QStringLiteral("Value"));
    m_value->setFrame(false);
    m_value->setFont(unitsFont(font(), unitsValueSize));
    m_value->setAccessibleName(QStringLiteral("Value"));
    // Every keystroke writes the kit's value.
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires for the user's edits and not for setText(), so a value written by
        // showKitValues does not come back to the kit from here.
        if (m_kit && !m_environment.widgetSnapshot)
            m_kit->setUnitInput(text);
    });
    row->addWidget(m_value, 1);

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("UnitsResult"));
    // Plain text keeps a result from being interpreted as rich text.
    m_result->setTextFormat(Qt::PlainText);
    m_result->setFont(unitsFont(font(), unitsResultSize));
    row->addWidget(m_result);
    stack->addLayout(row);
    stack->addStretch(0);

    // The button, field and label must exist by now, as showKitValues uses all three unchecked.
    showKitValues();
    if (m_kit)
        connect(m_kit, &UtilityKit::textsChanged, this, &UtilityUnitsFace::showKitValues);
    applyColours();
}

// Defined here because the header only declares QMenu, and the unique_ptr needs the full type to
// delete it.
UtilityUnitsFace::~UtilityUnitsFace() = default;

QString UtilityUnitsFace::result() const
{
    return m_result->text();
}

QMenu* UtilityUnitsFace::modeMenu() const
{
    return m_menu.get();
}

void UtilityUnitsFace::showKitValues()
{
    // m_kit turns null when the kit is destroyed, so it is tested on each call.
    const QString mode = m_kit ? m_kit->unitMode() : QString();
    const QString value = m_kit ? m_kit->unitInput() : QString();
    const QString converted = m_kit ? m_kit->unitResult() : QString();
    // The menu's title verbatim ("&" is no shortcut marker here).
    const QString title = literalMenuText(mode);
    if (m_mode->text() != title) {
        m_mode->setText(title);
        m_mode->setAccessibleName(mode);
    }
    // The field keeps what the user typed; only a change from elsewhere is
    // written into it.
    if (m_value->text() != value)
        m_value->setText(value);
    if (m_result->text() != converted) {
        m_result->setText(converted);
        m_result->setAccessibleName(converted);
    }
}

void UtilityUnitsFace::setEnvironment(const WidgetEnvironment& environment)
{
    // A first environment equal to the default one ends here, so the constructor has to colour the
    // face itself.
    if (m_environment == environment)
        return;
    m_environment = environment;
    // Read-only stops typing, while setText() from showKitValues still works.
    m_value->setReadOnly(m_environment.widgetSnapshot);
    applyColours();
}

void UtilityUnitsFace::applyColours()
{
    const bool dark = m_environment.darkAppearance;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, WidgetStyle::primary(dark));
    palette.setColor(QPalette::ButtonText, WidgetStyle::primary(dark));
    palette.setColor(QPalette::Text, WidgetStyle::primary(dark));
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    // Read after the face's own palette is set, so the label starts from the new colours and
    // differs only in its text colour.
    QPalette resultPalette = m_result->palette();
    resultPalette.setColor(QPalette::WindowText, WidgetStyle::cyan());
    m_result->setPalette(resultPalette);
}

} // namespace pierlane
