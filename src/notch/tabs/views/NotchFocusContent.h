#pragma once

// The notch's focus tab: a second face of the one focus countdown the dock's
// focus widget drives. A large remaining time with a status word and the
// elapsed percentage, a ruler of lengths from 5 to 70 minutes, and start or
// pause and reset. It keeps no state: every value is the service's at the
// moment of drawing. Its one-second refresh runs only while the countdown
// runs and the view is live.

#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace pierlane {

class FocusService;
class NotchDigitsLabel;
class SystemAppearance;
struct FocusSession;

class NotchFocusContent : public QWidget {
    Q_OBJECT
public:
    static const QList<int>& durations(); // 5 ... 70 in steps of 5

    // `live` false: a preview (nothing acts or refreshes); `snapshot` true:
    // a still render at the fixed sample instant.
    NotchFocusContent(FocusService& focus, SystemAppearance& appearance, bool live, bool snapshot = false,
                      QWidget* parent = nullptr);
    void setLive(bool live);

    static QString status(const FocusSession& session);
    static QString actionTitle(const FocusSession& session);
    // The whole percent of elapsed time ("0%", "40%").
    static QString percent(double progress);
    // Whether a tick shows its number.
    static bool tickLabelled(int minutes, bool selected);

    bool refreshing() const { return m_ticker.isActive(); }
    QDateTime drawnAt() const;

private:
    void rebuild();
    void refreshReadout();
    void followService();

    FocusService& m_focus;
    SystemAppearance& m_appearance;
    bool m_live;
    bool m_snapshot;
    QTimer m_ticker{this};
    QWidget* m_body = nullptr;
    NotchDigitsLabel* m_time = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace pierlane
