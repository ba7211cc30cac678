/*
 * Turns a session into a stable digest, from which the avatar's key, hue and variant are all
 * taken.
 */
#include "agents/AgentBotIdentity.h"

#include <QCryptographicHash>

namespace pierlane {

namespace {

void appendPart(QByteArray& input, const QString& part)
{
    // The length prefix keeps neighbouring parts apart: "ab" and "c" give "2:ab1:c", while "a" and
    // "bc" give "1:a2:bc".
    const QByteArray bytes = part.toUtf8();
    input += QByteArray::number(bytes.size());
    input += ':';
    input += bytes;
}

} // namespace

QByteArray AgentBotIdentity::input(const AgentActivitySession& session)
{
    QByteArray input;
    appendPart(input, rawValue(session.provider));
    // An empty session identifier is still the session's identifier.
    appendPart(input, session.sessionID.value_or(session.id));
    appendPart(input, session.agentID.value_or(QStringLiteral("main")));
    return input;
}

AgentBotIdentity::AgentBotIdentity(const AgentActivitySession& session)
{
    const QByteArray digest = QCryptographicHash::hash(input(session), QCryptographicHash::Sha256);
    key = QString::fromLatin1(digest.toHex());
    // A first byte of 128 gives about 0.502; a second byte of 200 gives variant 2.
    hue = double(quint8(digest.at(0))) / 255.0;
    variant = quint8(digest.at(1)) % 3;
}

} // namespace pierlane
