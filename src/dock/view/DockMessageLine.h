#pragma once

// The dock's message line: the store's one-line message to the user (a
// failed launch, a picture that could not be opened, a settings file that
// could not be saved) shown in a small dark plate just above the dock
// panel, centred on it, in the system font at 11 points, light grey,
// wrapping onto more lines when the sentence is wider than the dock. It
// shows while the dock is on screen and goes when the store's message goes.
// The line clears the store's message itself once it has been shown for
// its display time (a later message starts the time afresh) or when it is
// clicked. It never takes the keyboard.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace pierlane {

class DockStore;

class DockMessageLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultDisplayMilliseconds = 8000;
    static constexpr double fontSize = 11;
    static constexpr int gap = 6;        // between the plate and the dock's top
    static constexpr int padding = 8;    // around the text inside the plate
    static constexpr int maximumWidth = 560;

    // `anchor` is the dock panel the line sits above.
    DockMessageLine(DockStore& store, QWidget& anchor, int displayMilliseconds = defaultDisplayMilliseconds);
    ~DockMessageLine() override;

    // The sentence the line shows; empty when there is none.
    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void follow();
    void place();
    void expire();

    QPointer<DockStore> m_store;
    QPointer<QWidget> m_anchor;
    QString m_text;
    QTimer m_expiry;
};

} // namespace pierlane
