#pragma once

// A field for a number of seconds in the inspectors, shown and read in the
// user's current locale ("2,5" under German). What the user types is handed
// to the binding only when it is committed, with Return or by leaving the
// field, so a typed number is one write; text that is no finite number is
// not handed on. Either way the field then shows the stored value again,
// which is the old one when the owner refused the new.

#include <QLineEdit>

#include <functional>
#include <optional>

namespace pierlane {

class RecorderSecondsField : public QLineEdit {
    Q_OBJECT
public:
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    RecorderSecondsField(const QString& placeholder, Binding value, QWidget* parent = nullptr);
    ~RecorderSecondsField() override;

    // Shows the stored value, unless the user is typing.
    void refresh();

    // `value` as shown in `locale`: its shortest exact decimal form, no
    // group separators.
    static QString shownText(double value, const QLocale& locale);
    // A finite number typed in `locale` (group separators allowed); none
    // otherwise.
    static std::optional<double> typedValue(const QString& text, const QLocale& locale);

protected:
    void changeEvent(QEvent* event) override;

private:
    void commit();
    void showStored();

    Binding m_value;
    bool m_typing = false;
};

} // namespace pierlane
