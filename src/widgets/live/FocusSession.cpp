#include "widgets/live/FocusSession.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace pierlane {

int FocusSession::secondsLeft(const QDateTime& date) const
{
    if (!deadline)
        return std::max(0, remaining);
    const double left = double(date.msecsTo(*deadline)) / 1000.0;
    return std::max(0, int(std::ceil(left)));
}

void FocusSession::toggle(const QDateTime& date)
{
    if (!deadline) {
        if (remaining < 1)
            remaining = duration;
        deadline = date.addSecs(remaining);
        notificationID = QStringLiteral("PierLane.focus.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        completed = false;
        return;
    }
    remaining = secondsLeft(date);
    deadline.reset();
    notificationID.reset();
    completed = remaining == 0;
}

} // namespace pierlane
