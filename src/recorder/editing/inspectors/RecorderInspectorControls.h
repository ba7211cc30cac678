#pragma once

// The small controls every inspector is built of: the hairline rule, the
// wrapped secondary note, a labelled pop-up picker, a segmented picker, and
// the edit group a control holds open while the user drags or types, so
// that one gesture becomes one undo step.

#include <QFont>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QAbstractButton;

namespace pierlane {

class SystemAppearance;
class VideoEditModel;

// The editing callback of one control (true when the user starts to drag
// or type, false when the gesture ends) holding one edit group of `model`
// open in between, so the gesture becomes one undo step. Ending twice, or
// ending a group never begun, does nothing; the group also ends when the
// last copy of the callback goes, so a control taken off screen mid-drag
// never leaves later edits inside its step. The model outlives the control.
std::function<void(bool)> editGroupCallback(VideoEditModel& model);

// The caption font with digits of one width, for times and readouts that
// change while they are read.
QFont inspectorDigitsFont();

// Where `value` stands in `order`; -1 when it is not there.
template <class T>
int indexIn(const std::vector<T>& order, const T& value)
{
    const auto found = std::find(order.begin(), order.end(), value);
    return found == order.end() ? -1 : int(found - order.begin());
}

// A one-point rule across the width in the hairline colour of the light or
// dark look.
class InspectorHairline : public QWidget {
    Q_OBJECT
public:
    InspectorHairline(SystemAppearance& appearance, QWidget* parent = nullptr);

private:
    void restyle();
    SystemAppearance& m_appearance;
};

// Wrapped text in the secondary colour of the light or dark look.
class InspectorNote : public QLabel {
    Q_OBJECT
public:
    InspectorNote(SystemAppearance& appearance, const QString& text, QWidget* parent = nullptr);

private:
    void restyle();
    SystemAppearance& m_appearance;
};

// A pop-up picker with its label on the left.
class InspectorPicker : public QWidget {
    Q_OBJECT
public:
    // `chosen` receives the index of an option the user picks.
    InspectorPicker(const QString& label, const QStringList& options, std::function<void(int)> chosen,
                    QWidget* parent = nullptr);

    QComboBox* box() const { return m_box; }
    QLabel* label() const { return m_label; }
    // Shows option `index` (-1: none) without telling `chosen`.
    void showOption(int index);

private:
    QLabel* m_label = nullptr;
    QComboBox* m_box = nullptr;
};

// A row of segments of which one is chosen, with its label above.
class InspectorSegments : public QWidget {
    Q_OBJECT
public:
    InspectorSegments(const QString& label, const QStringList& segments, std::function<void(int)> chosen,
                      QWidget* parent = nullptr);

    QAbstractButton* segment(int index) const;
    int count() const { return int(m_segments.size()); }
    // The chosen segment; -1 when none.
    int current() const;
    // Shows segment `index` chosen (-1: none) without telling `chosen`.
    void showChosen(int index);

private:
    QButtonGroup* m_group = nullptr;
    std::vector<QAbstractButton*> m_segments;
};

} // namespace pierlane
