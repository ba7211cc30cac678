#pragma once

// The one way for any part of the program to bring the notch up on a tab,
// and the readers of the notices the notch receives. Opening switches the
// notch's enabled preference on (stored at once) and then posts
// "PierLane.openNotch" with the tab's title; the notch controller opens on a
// later turn of the event loop, so the preference is stored before it acts.

#include "dock/model/NotchActivity.h"

#include <QString>
#include <QVariantMap>

namespace pierlane {

class AppNotifications;
class NotchPreferences;

namespace NotchActions {

// User-info keys of the notch's notices.
inline const QString activityKey = QStringLiteral("activity");
inline const QString titleKey = QStringLiteral("title");
inline const QString symbolKey = QStringLiteral("symbol");

// Switches the given notch preferences on and posts the open request on the
// given notification centre.
void open(NotchActivity activity, NotchPreferences& preferences, AppNotifications& notifications);

// The tab an open request asks for: its "activity" when that is a string
// naming a tab exactly, else the agenda tab ("Events").
NotchActivity requestedActivity(const QVariantMap& userInfo);

// What a text-recognition feedback notice shows; each key is read on its
// own, falling back to "No text" and "text.viewfinder".
struct TextFeedback {
    QString title;
    QString symbol;

    friend bool operator==(const TextFeedback&, const TextFeedback&) = default;
};
TextFeedback textFeedback(const QVariantMap& userInfo);

// How long a feedback from text recognition or a copied screen text stays,
// in seconds.
inline constexpr double textFeedbackDuration = 1.3;

} // namespace NotchActions
} // namespace pierlane
