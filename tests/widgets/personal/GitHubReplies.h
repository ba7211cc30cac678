#pragma once

// GraphQL replies of GitHub's shape for the connector's tests.

#include <QByteArray>
#include <QString>

namespace pierlane::testsupport {

// A calendar of `days` days (weeks of seven, the last one shorter), day i
// counting i % 5 contributions, dated from 2025-01-01 on.
inline QByteArray gitHubCalendarJson(int days, qint64 total = 42)
{
    QByteArray weeks;
    QByteArray week;
    int inWeek = 0;
    for (int i = 0; i < days; ++i) {
        if (inWeek > 0)
            week += ',';
        week += "{\"date\":\"day-" + QByteArray::number(i) + "\",\"contributionCount\":" + QByteArray::number(i % 5)
            + "}";
        if (++inWeek == 7 || i == days - 1) {
            if (!weeks.isEmpty())
                weeks += ',';
            weeks += "{\"contributionDays\":[" + week + "]}";
            week.clear();
            inWeek = 0;
        }
    }
    return "{\"totalContributions\":" + QByteArray::number(total) + ",\"weeks\":[" + weeks + "]}";
}

// {"data":{"user":{"contributionsCollection":{"contributionCalendar":...}}}}
inline QByteArray gitHubUserReply(const QByteArray& calendar)
{
    return "{\"data\":{\"user\":{\"contributionsCollection\":{\"contributionCalendar\":" + calendar + "}}}}";
}

// What `gh api graphql` prints for the viewer query.
inline QByteArray gitHubViewerReply(const QByteArray& login, const QByteArray& calendar)
{
    return "{\"data\":{\"viewer\":{\"login\":\"" + login
        + "\",\"contributionsCollection\":{\"contributionCalendar\":" + calendar + "}}}}";
}

} // namespace pierlane::testsupport
