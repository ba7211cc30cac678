#pragma once

// The notch's home tab: the music card (what plays, its artwork, title and
// artist, and the previous, play or pause and next buttons) beside the
// calendar card (a compact month grid with the next or current event), with
// a thin divider between them. Pressing the music card's upper row opens the
// Music tab, pressing the calendar card the Events tab. No timer and no state
// of its own: it redraws when the now-playing or the calendar service
// publishes.

#include "dock/model/NotchActivity.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pierlane {

class CalendarService;
class DockStore;
class NotchRebuild;
class NowPlayingService;
class SystemAppearance;

class NotchHomeContent : public QWidget {
    Q_OBJECT
public:
    // Transport codes of the now-playing service.
    static constexpr int toggleCommand = 2;
    static constexpr int nextCommand = 4;
    static constexpr int previousCommand = 5;

    // `live` is false in previews and still renders; `calendar`: the events
    // the calendar card shows (none: no event); `nowPlaying` is what the
    // music card shows and controls (none: nothing plays); the buttons follow
    // `appearance`.
    NotchHomeContent(DockStore& store, SystemAppearance& appearance, CalendarService* calendar,
                     std::function<void(NotchActivity)> select, bool live,
                     QWidget* parent = nullptr, NowPlayingService* nowPlaying = nullptr);
    void setLive(bool live);

private:
    QWidget* build();
    QWidget* buildMusic();
    QWidget* buildCalendar();

    DockStore& m_store;
    SystemAppearance& m_appearance;
    QPointer<CalendarService> m_calendar;
    NowPlayingService* m_nowPlaying = nullptr;
    std::function<void(NotchActivity)> m_select;
    bool m_live;
    NotchRebuild* m_rebuild;
};

} // namespace pierlane
