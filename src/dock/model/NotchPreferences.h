#pragma once

#include "dock/model/NotchActivity.h"
#include "foundation/RawValue.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QScreen;

namespace pierlane {

class UserDefaults;

// The side action items beside the resting notch; the raw value is how an
// item is named in the stored side overrides.
enum class NotchActionItem { focus, recording, files };
QString rawValue(NotchActionItem item);
template <> std::optional<NotchActionItem> fromRawValue<NotchActionItem>(const QString& raw);
template <> const std::vector<NotchActionItem>& allCases<NotchActionItem>();

// Which side of the notch an action item sits on ("Left", "Right"; the
// comparison is exact).
enum class NotchActionSide { left, right };
QString rawValue(NotchActionSide side);
template <> std::optional<NotchActionSide> fromRawValue<NotchActionSide>(const QString& raw);
template <> const std::vector<NotchActionSide>& allCases<NotchActionSide>();

// What the screen choice needs to know of one display.
struct NotchScreenFacts {
    quint32 id = 0;
    qreal safeAreaTopInset = 0; // above 0: the display has a camera housing

    friend bool operator==(const NotchScreenFacts&, const NotchScreenFacts&) = default;
};

// The user's settings of the notch panel, loaded from the user defaults when
// created and written back, one key at a time, as soon as one changes. It
// does not watch the store for changes made elsewhere.
//
// The three numbers are clamped when loaded and when stored; the published
// value of a number keeps what was assigned (its users clamp again).
class NotchPreferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    Q_PROPERTY(quint32 displayID READ displayID WRITE setDisplayID NOTIFY displayIDChanged)
    Q_PROPERTY(double animationSpeed READ animationSpeed WRITE setAnimationSpeed NOTIFY animationSpeedChanged)
    Q_PROPERTY(double widthAdjustment READ widthAdjustment WRITE setWidthAdjustment NOTIFY widthAdjustmentChanged)
    Q_PROPERTY(double heightAdjustment READ heightAdjustment WRITE setHeightAdjustment NOTIFY heightAdjustmentChanged)
    Q_PROPERTY(bool fileDropEnabled READ fileDropEnabled WRITE setFileDropEnabled NOTIFY fileDropEnabledChanged)
    Q_PROPERTY(bool showsActionItems READ showsActionItems WRITE setShowsActionItems NOTIFY showsActionItemsChanged)
    Q_PROPERTY(bool audioFeedbackEnabled READ audioFeedbackEnabled WRITE setAudioFeedbackEnabled NOTIFY
                   audioFeedbackEnabledChanged)
    Q_PROPERTY(bool hidesNavigation READ hidesNavigation WRITE setHidesNavigation NOTIFY hidesNavigationChanged)
    Q_PROPERTY(QList<NotchActivity> widgets READ widgets WRITE setWidgets NOTIFY widgetsChanged)

public:
    static inline const QString enabledKey = QStringLiteral("companionNotchEnabled");
    static inline const QString pinnedKey = QStringLiteral("companionNotchPinned");
    static inline const QString displayKey = QStringLiteral("companionNotchDisplay");
    static inline const QString animationSpeedKey = QStringLiteral("notchAnimationSpeed");
    static inline const QString widthAdjustmentKey = QStringLiteral("notchWidthAdjustment");
    static inline const QString heightAdjustmentKey = QStringLiteral("notchHeightAdjustment");
    static inline const QString fileDropEnabledKey = QStringLiteral("notchFileDropEnabled");
    static inline const QString actionItemsKey = QStringLiteral("notchActionItems");
    static inline const QString audioFeedbackKey = QStringLiteral("notchAudioFeedback");
    static inline const QString hidesNavigationKey = QStringLiteral("notchHidesNavigation");
    static inline const QString widgetsKey = QStringLiteral("notchWidgets");
    static inline const QString homeActivityKey = QStringLiteral("notchHomeActivity");
    static inline const QString actionSidesKey = QStringLiteral("notchActionSides");

    // The ranges the numbers are kept in.
    static constexpr double minimumAnimationSpeed = 0.6;
    static constexpr double maximumAnimationSpeed = 1.8;
    static constexpr double minimumWidthAdjustment = -40;
    static constexpr double maximumWidthAdjustment = 120;
    static constexpr double minimumHeightAdjustment = 0;
    static constexpr double maximumHeightAdjustment = 120;

    // Loads every value from `defaults` (none: every value its default);
    // reads nothing else and writes nothing.
    explicit NotchPreferences(UserDefaults* defaults, QObject* parent = nullptr);

    UserDefaults* defaults() const { return m_defaults; }

    // The notch companion is on.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // The notch stays open after hovering.
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned);
    // The chosen display's number (see id()); 0: none chosen.
    quint32 displayID() const { return m_displayID; }
    void setDisplayID(quint32 displayID);
    // A factor on the notch's motion.
    double animationSpeed() const { return m_animationSpeed; }
    void setAnimationSpeed(double speed);
    // Pixels added to the standard expanded width and height.
    double widthAdjustment() const { return m_widthAdjustment; }
    void setWidthAdjustment(double adjustment);
    double heightAdjustment() const { return m_heightAdjustment; }
    void setHeightAdjustment(double adjustment);
    // Files may be dropped on the notch.
    bool fileDropEnabled() const { return m_fileDropEnabled; }
    void setFileDropEnabled(bool enabled);
    // The side action items are shown.
    bool showsActionItems() const { return m_showsActionItems; }
    void setShowsActionItems(bool shows);
    // Volume, brightness and output changes are shown in the notch.
    bool audioFeedbackEnabled() const { return m_audioFeedbackEnabled; }
    void setAudioFeedbackEnabled(bool enabled);
    // The tab bar shows only on hover.
    bool hidesNavigation() const { return m_hidesNavigation; }
    void setHidesNavigation(bool hides);
    // The tabs the user chose, in order. Normalised when loaded and when
    // changed through setWidget(); a direct assignment is kept as assigned.
    const QList<NotchActivity>& widgets() const { return m_widgets; }
    void setWidgets(const QList<NotchActivity>& widgets);
    // The tab the notch opens on when hovered; always an available tab.
    NotchActivity homeActivity() const { return m_homeActivity; }
    void setHomeActivity(NotchActivity activity);
    // Side overrides of the action items: item raw value -> side raw value.
    const QMap<QString, QString>& actionSides() const { return m_actionSides; }
    void setActionSides(const QMap<QString, QString>& sides);

    // The side of an item: its override when that is exactly "Left" or
    // "Right", else its default (focus right, recording and files left).
    NotchActionSide side(NotchActionItem item) const;
    void setSide(NotchActionSide side, NotchActionItem item);

    // Adds the activity to the tabs or removes every occurrence of it; the
    // result is normalised, so home, buddy and routines are never added and
    // a present tab keeps its place. Removing the home tab makes home the
    // home tab.
    void setWidget(NotchActivity activity, bool enabled);

    // Width and height adjustments back to 0, then the speed back to 1.
    void resetDimensions();

    // The screen the notch uses: the chosen display when connected, else the
    // first with a camera housing, else the first; none without screens.
    QScreen* screen() const;
    // The same choice over plain facts: the index in `screens`, or none.
    static std::optional<qsizetype> chosenScreenIndex(const QList<NotchScreenFacts>& screens, quint32 displayID);
    // A display's number: stable for the display's connector name across
    // runs; 0 for none or an unnamed screen.
    static quint32 id(const QScreen* screen);

    // The tabs without home, buddy and routines and without repeats; the
    // first occurrence keeps its place.
    static QList<NotchActivity> normalizedWidgets(const QList<NotchActivity>& widgets);
    static QList<NotchActivity> defaultWidgets();

signals:
    void enabledChanged(bool enabled);
    void pinnedChanged(bool pinned);
    void displayIDChanged(quint32 displayID);
    void animationSpeedChanged(double speed);
    void widthAdjustmentChanged(double adjustment);
    void heightAdjustmentChanged(double adjustment);
    void fileDropEnabledChanged(bool enabled);
    void showsActionItemsChanged(bool shows);
    void audioFeedbackEnabledChanged(bool enabled);
    void hidesNavigationChanged(bool hides);
    void widgetsChanged();
    void homeActivityChanged(NotchActivity activity);
    void actionSidesChanged();

private:
    // Writes the number clamped to the range; one that is not finite is
    // written as the integer 0.
    void save(double value, const QString& key, double lower, double upper);
    void store(const QString& key, const QVariant& value);

    UserDefaults* m_defaults = nullptr;
    bool m_enabled = false;
    bool m_pinned = false;
    quint32 m_displayID = 0;
    double m_animationSpeed = 1.0;
    double m_widthAdjustment = 0;
    double m_heightAdjustment = 0;
    bool m_fileDropEnabled = true;
    bool m_showsActionItems = true;
    bool m_audioFeedbackEnabled = true;
    bool m_hidesNavigation = false;
    QList<NotchActivity> m_widgets;
    NotchActivity m_homeActivity = NotchActivity::home;
    QMap<QString, QString> m_actionSides;
};

} // namespace pierlane
