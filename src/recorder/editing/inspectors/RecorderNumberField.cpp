#include "recorder/editing/inspectors/RecorderNumberField.h"

#include <QEvent>
#include <QLocale>

#include <cmath>
#include <utility>

namespace pierlane {

RecorderNumberField::RecorderNumberField(const QString& placeholder, Binding value, std::function<void(bool)> editing,
                                         QWidget* parent)
    : QLineEdit(parent)
    , m_value(std::move(value))
    , m_editing(std::move(editing))
{
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    connect(this, &QLineEdit::textEdited, this, &RecorderNumberField::edited);
    // Return and leaving the field both end here.
    connect(this, &QLineEdit::editingFinished, this, &RecorderNumberField::commit);
    refresh();
}

RecorderNumberField::~RecorderNumberField() = default;

QString RecorderNumberField::format(double value, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    // The locale's decimal form with at most three fraction digits, as a
    // time or a length reads: 4.353877777 shows as 4.354. Only typed text is
    // ever written back, so the rounding never changes the value.
    QString text = plain.toString(value, 'f', 3);
    const QString point = plain.decimalPoint();
    if (text.contains(point)) {
        const QString zero = plain.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

std::optional<double> RecorderNumberField::parse(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void RecorderNumberField::refresh()
{
    if (m_typing || !m_value.get)
        return;
    const QString shown = format(m_value.get(), QLocale());
    if (text() != shown)
        setText(shown);
}

void RecorderNumberField::edited()
{
    if (!m_typing) {
        m_typing = true;
        if (m_editing)
            m_editing(true);
    }
}

void RecorderNumberField::commit()
{
    const bool wasTyping = std::exchange(m_typing, false);
    if (wasTyping) {
        if (const std::optional<double> value = parse(text(), QLocale()); value && m_value.set)
            m_value.set(*value);
    }
    refresh();
    if (wasTyping && m_editing)
        m_editing(false);
}

void RecorderNumberField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && !m_typing) {
        // The same value in the new locale's form.
        refresh();
    }
}

} // namespace pierlane
