/*
 * Turns agent activity values into text for failed expectations, and text into dates for expected
 * values. GoogleTest finds a PrintTo overload by argument-dependent lookup, so both stand in the
 * namespace of the types they print and not beside the helpers.
 */
#pragma once

// What the agent activity tests share: events printed readably on a failure
// and UTC dates written as text.

#include "agents/AgentActivityModel.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace pierlane::agentActivityTest {

// The text needs a Z or an offset: without one it is read as local time and the result shifts with
// the machine's time zone. Text that does not parse gives an invalid date.
inline QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

// The quotes keep an empty text, printed as "", apart from an absent one.
inline std::string describe(const std::optional<QString>& text)
{
    return text ? '"' + text->toStdString() + '"' : std::string("none");
}

} // namespace pierlane::agentActivityTest

namespace pierlane {

inline void PrintTo(const AgentActivityEvent& e, std::ostream* out)
{
    using agentActivityTest::describe;
    *out << "{name " << e.name.toStdString() << ", date "
         << (e.date ? e.date->toString(Qt::ISODateWithMs).toStdString() : std::string("none")) << ", status "
         << (e.status ? rawValue(*e.status).toStdString() : std::string("none")) << ", session "
         << describe(e.sessionID) << ", project " << describe(e.projectName) << ", turn " << describe(e.turnID)
         << ", event " << describe(e.eventID) << ", starts " << e.startsTurn << ", completes " << e.completesTurn
         << ", pending " << describe(e.pendingID) << ", resolved [" << e.resolvedIDs.join(QLatin1Char(',')).toStdString()
         << "], clears " << e.clearsPending << ", cost " << (e.costUSD ? std::to_string(*e.costUSD) : "none") << '}';
}

inline void PrintTo(AgentActivityStatus status, std::ostream* out)
{
    *out << rawValue(status).toStdString();
}

} // namespace pierlane
