#include "widgets/UtilityCalculatorFace.h"

#include "widgets/kit/WidgetStyle.h"
#include "widgets/utility/UtilityKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

constexpr int calculatorDisplaySize = 14;
constexpr int calculatorKeySize = 10;
constexpr int calculatorColumns = 4;
constexpr int calculatorKeySpacing = 3;
constexpr int calculatorMinimumKeyWidth = 10;
constexpr int calculatorMinimumKeyHeight = 16;
constexpr int calculatorStackSpacing = 4;

QFont calculatorFont(const QFont& base, int size)
{
    QFont result = base;
    result.setPixelSize(size);
    result.setWeight(QFont::Medium);
    return result;
}

} // namespace

const QStringList& UtilityCalculatorFace::standardKeys()
{
    static const QStringList keys = {
        QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("/"),
        QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("*"),
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("-"),
        QStringLiteral("C"), QStringLiteral("0"), QStringLiteral("="), QStringLiteral("+"),
    };
    return keys;
}

UtilityCalculatorFace::UtilityCalculatorFace(UtilityKit* kit, WidgetMetrics metrics, const QStringList& keys,
                                             QWidget* parent)
    : QWidget(parent)
    , m_kit(kit)
    , m_metrics(metrics)
    , m_keys(keys)
{
    setObjectName(QStringLiteral("CalculatorWidget"));
    // The display and the pad keep their least height inside the face; on a
    // shorter dock the frame clips what does not fit instead of squeezing
    // the keys into one another.
    m_content = new QWidget(this);
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(calculatorStackSpacing);
    // The face takes the frame it is given; what does not fit is clipped.
    stack->setSizeConstraint(QLayout::SetNoConstraint);

    m_display = new QLabel(this);
    m_display->setObjectName(QStringLiteral("CalculatorDisplay"));
    m_display->setFont(calculatorFont(font(), calculatorDisplaySize));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setWordWrap(true);
    m_display->setTextFormat(Qt::PlainText);
    stack->addWidget(m_display);

    auto* pad = new QGridLayout;
    pad->setHorizontalSpacing(calculatorKeySpacing);
    pad->setVerticalSpacing(calculatorKeySpacing);
    for (int column = 0; column < calculatorColumns; ++column)
        pad->setColumnStretch(column, 1);
    for (int index = 0; index < m_keys.size(); ++index) {
        const QString caption = m_keys.at(index);
        auto* button = new QPushButton(this);
        // The caption verbatim: "&" would otherwise mark a shortcut.
        button->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setObjectName(caption);
        button->setAccessibleName(caption);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(calculatorFont(font(), calculatorKeySize));
        button->setMinimumSize(calculatorMinimumKeyWidth, calculatorMinimumKeyHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QPushButton::clicked, this, [this, caption] { press(caption); });
        pad->addWidget(button, index / calculatorColumns, index % calculatorColumns);
        m_buttons.append(button);
    }
    stack->addLayout(pad);
    stack->addStretch(0);

    follow();
    applyColours();
}

void UtilityCalculatorFace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(0, 0, width(), std::max(height(), m_content->minimumSizeHint().height()));
}

QString UtilityCalculatorFace::display() const
{
    return m_display->text();
}

QAbstractButton* UtilityCalculatorFace::key(const QString& caption) const
{
    const qsizetype index = m_keys.indexOf(caption);
    return index < 0 ? nullptr : m_buttons.at(index);
}

void UtilityCalculatorFace::press(const QString& caption)
{
    // A still picture is never acted on.
    if (!m_kit || m_environment.widgetSnapshot)
        return;
    m_kit->pressCalculatorKey(caption);
}

void UtilityCalculatorFace::follow()
{
    const auto show = [this] {
        const QString text = m_kit ? m_kit->calculatorInput() : QStringLiteral("0");
        if (m_display->text() != text) {
            m_display->setText(text);
            m_display->setAccessibleName(text);
        }
    };
    show();
    if (m_kit)
        connect(m_kit, &UtilityKit::textsChanged, this, show);
}

void UtilityCalculatorFace::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    applyColours();
}

void UtilityCalculatorFace::applyColours()
{
    QPalette palette = this->palette();
    const QColor ink = WidgetStyle::primary(m_environment.darkDockSurface);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Text, ink);
    setPalette(palette);
}

} // namespace pierlane
