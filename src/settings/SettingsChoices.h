#pragma once

// The segmented choice of the settings pages: one rounded row of segments,
// one per option, the segment whose value is the selection highlighted. One
// highlight slides from the old segment to the new one (0.16 s ease-out; at
// once under Reduce Motion or for a still picture). The control owns nothing
// but its hover state: it reads the selection from its owner and writes a
// segment's value back only when the user taps a segment that is not already
// selected.

#include <QAbstractButton>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pierlane {

class Animator;
class SystemAppearance;

class SettingsChoices : public QWidget {
    Q_OBJECT
public:
    // The selected option's index (none when no option is the selection).
    using Read = std::function<std::optional<int>()>;
    using Choose = std::function<void(int index)>;

    // `title` names the setting (for accessibility only); `labels` the
    // segments, left to right. `appearance` outlives the control.
    SettingsChoices(SystemAppearance& appearance, const QString& title, const QStringList& labels, Read read,
                    Choose choose, QWidget* parent = nullptr);
    ~SettingsChoices() override;

    // Re-reads the selection and moves the highlight there; owners call it
    // when the value they bind changes.
    void refresh();
    // Still pictures show the highlight where it is, without motion.
    void setSnapshot(bool snapshot);

    QString title() const { return m_title; }
    std::optional<int> selectedIndex() const { return m_selected; }
    std::optional<int> hoveredIndex() const { return m_hovered; }
    QList<QAbstractButton*> segments() const;
    // Where the highlight is drawn now (empty when no segment is selected).
    QRectF highlightRect() const;
    // How far the hover fill has faded in (0...1) and on which segment.
    double hoverFillOpacity() const;
    std::optional<int> hoverFillIndex() const { return m_hoverFill; }

    static constexpr double selectionDuration = 0.16;
    static constexpr double hoverDuration = 0.12;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tapped(int index);
    void placeHighlight(bool animated);
    QRectF segmentRect(int index) const;
    bool stillMotion() const;

    SystemAppearance& m_appearance;
    QString m_title;
    Read m_read;
    Choose m_choose;
    QList<QAbstractButton*> m_segments;
    std::optional<int> m_selected;
    // Set while the row itself puts the segments to the selection.
    bool m_refreshing = false;
    std::optional<int> m_hovered;
    bool m_snapshot = false;
    // The highlight's frame, from where it was to where it goes.
    QRectF m_from;
    QRectF m_to;
    Animator* m_progress = nullptr;
    // The hover fill: the segment it stands on and how far it has faded in.
    std::optional<int> m_hoverFill;
    Animator* m_hoverFade = nullptr;
};

// A choice over values of any equatable type: `options` pairs each value
// with its label, in segment order; `read` gives the bound value and `write`
// takes the chosen one.
template <typename T>
SettingsChoices* makeSettingsChoices(SystemAppearance& appearance, const QString& title,
                                     const std::vector<std::pair<T, QString>>& options, std::function<T()> read,
                                     std::function<void(const T&)> write, QWidget* parent = nullptr)
{
    QStringList labels;
    std::vector<T> values;
    for (const auto& [value, label] : options) {
        values.push_back(value);
        labels.append(label);
    }
    return new SettingsChoices(
        appearance, title, labels,
        [values, read]() -> std::optional<int> {
            const T current = read();
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (values[i] == current)
                    return int(i);
            }
            return std::nullopt;
        },
        [values, write](int index) { write(values[std::size_t(index)]); }, parent);
}

} // namespace pierlane
