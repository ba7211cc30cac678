#pragma once

// A field for a number of seconds, shown and read in the user's current
// locale ("1,5" under German). The typed text is written to the binding
// only when the user commits it, with Return or by leaving the field; text
// that is not a number leaves the bound value as it was and the field shows
// it again. The start of the typing and the commit are told to `editing`,
// so the owner can make one field's edit one step. An owner whose bindings
// reach into itself blocks the field's signals in its destructor: a field
// that has the focus commits when it loses it.

#include <QLineEdit>

#include <functional>
#include <optional>

namespace pierlane {

class RecorderNumberField : public QLineEdit {
    Q_OBJECT
public:
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    RecorderNumberField(const QString& placeholder, Binding value, std::function<void(bool)> editing = {},
                        QWidget* parent = nullptr);
    ~RecorderNumberField() override;

    // Shows the bound value again, unless the user is typing in the field.
    void refresh();
    bool typing() const { return m_typing; }

    // The value as the field shows it in `locale`: its decimal form with at
    // most three fraction digits, no trailing zeros and no group separators.
    static QString format(double value, const QLocale& locale);
    // A finite number typed in `locale`; none for anything else.
    static std::optional<double> parse(const QString& text, const QLocale& locale);

protected:
    void changeEvent(QEvent* event) override;

private:
    void edited();
    void commit();

    Binding m_value;
    std::function<void(bool)> m_editing;
    bool m_typing = false;
};

} // namespace pierlane
