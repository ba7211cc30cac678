/*
 * Keeps a line edit and a bound number in step: typing only sets a flag, and the commit parses the
 * text, writes it through the binding and shows what the binding then holds. The flag also holds
 * off refresh, so an outside change cannot overwrite half-typed text.
 */
#include "recorder/editing/inspectors/RecorderSecondsField.h"

#include <QEvent>
#include <QLocale>

#include <cmath>

namespace pierlane {

RecorderSecondsField::RecorderSecondsField(const QString& placeholder, Binding value, QWidget* parent)
    : QLineEdit(parent)
    , m_value(std::move(value))
{
    setPlaceholderText(placeholder);
    showStored();
    connect(this, &QLineEdit::textEdited, this, [this] { m_typing = true; });
    connect(this, &QLineEdit::editingFinished, this, &RecorderSecondsField::commit);
}

RecorderSecondsField::~RecorderSecondsField()
{
    // Leaving the focus while going away commits nothing.
    blockSignals(true);
}

QString RecorderSecondsField::shownText(double value, const QLocale& locale)
{
    QLocale shown = locale;
    shown.setNumberOptions(shown.numberOptions() | QLocale::OmitGroupSeparator);
    return shown.toString(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> RecorderSecondsField::typedValue(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void RecorderSecondsField::refresh()
{
    if (!m_typing)
        showStored();
}

void RecorderSecondsField::showStored()
{
    const QString shown = shownText(m_value.get(), QLocale());
    if (text() != shown)
        setText(shown);
}

void RecorderSecondsField::commit()
{
    // A commit without typing writes nothing. The flag is cleared before the write, so a refresh
    // set off by the setter is not held back.
    if (!std::exchange(m_typing, false))
        return;
    if (const std::optional<double> typed = typedValue(text(), QLocale()))
        m_value.set(*typed);
    showStored();
}

void RecorderSecondsField::changeEvent(QEvent* event)
{
    // The stored value is shown in the new locale's form; text being typed stays as it is.
    if (event->type() == QEvent::LocaleChange)
        refresh();
    QLineEdit::changeEvent(event);
}

} // namespace pierlane
