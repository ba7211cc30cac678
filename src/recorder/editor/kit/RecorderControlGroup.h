#pragma once

// A titled section of an inspector: a header with the title in small
// capitals and, when the group can be reset, a "Reset" text button at its
// right; the content under it, 12 points below, aligned to the leading
// edge. The group takes the full width it is offered.

#include <QWidget>

#include <functional>

class QLabel;

namespace pierlane {

class CompanionButton;
class SystemAppearance;

class RecorderControlGroup : public QWidget {
    Q_OBJECT
public:
    static inline const QString resetTitle = QStringLiteral("Reset");
    static constexpr int spacing = 12;
    static constexpr double titleSize = 10; // semibold
    static constexpr double titleTracking = 0.9;

    // `reset` empty: no "Reset" button. The group takes `content` over.
    // `appearance` gives the title's light or dark colour; it outlives the
    // group.
    RecorderControlGroup(SystemAppearance& appearance, const QString& title, std::function<void()> reset,
                         QWidget* content, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // None without a reset action.
    CompanionButton* resetButton() const { return m_reset; }
    QWidget* content() const { return m_content; }

private:
    void restyle();

    SystemAppearance& m_appearance;
    QLabel* m_title = nullptr;
    CompanionButton* m_reset = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace pierlane
