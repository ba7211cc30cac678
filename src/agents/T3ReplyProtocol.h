#pragma once

// What PierLane knows of the agent host's orchestration protocol (version 2):
// which sessions are host threads, the JSON of the command that dispatches a
// reply to one, and how the host's verdict on that command is recognised
// among the messages it sends back. Plain functions over values: no network,
// file or clock.

#include "agents/AgentReplyDestination.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane::T3ReplyProtocol {

// An identifier of a host thread holds at most this many UTF-8 bytes.
inline constexpr qsizetype maximumThreadIDBytes = 256;

// The host thread a destination names: the row id after "t3:", for a thread
// itself (not a sub-agent) that has a provider session, of 1 to 256 UTF-8
// bytes and free of control, format and unpaired surrogate characters.
// Nothing for any other destination.
std::optional<QString> threadID(const AgentReplyDestination& destination);

// The compact JSON of an "orchestration.dispatchCommand" request that puts
// `text`, exactly as given, into the thread as the user's message.
QByteArray dispatch(const QString& text, const QString& threadID, const QString& requestID, const QString& commandID,
                    const QString& messageID);

// The host's verdict on request `requestID` in one received message (one
// message object or an array of them): true when the host accepted it, false
// when the message decides nothing about it. Throws
// T3ReplyException(rejected) for a refused or malformed outcome,
// T3ReplyException(unconfirmed) for a host defect, and JsonDecodeError when
// the bytes are no JSON object or array.
bool acknowledged(const QByteArray& message, const QString& requestID);

} // namespace pierlane::T3ReplyProtocol
