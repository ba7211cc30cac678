#pragma once

// What the agent host's pairing tool prints, read: the one line beginning
// "Pairing URL: " and the token in that URL's fragment, handed over only when
// the URL names exactly the endpoint the user chose. Pure; outside input.

#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyError.h"

#include <QByteArray>
#include <QString>

namespace pierlane::T3ReplyPairingOutput {

// The most output that is read at all.
inline constexpr int outputLimit = 65536;

// The token of the one pairing line in `output`. Throws
// T3ReplyException(pairingFailed) for output that is too long, not UTF-8,
// without exactly one line beginning "Pairing URL: " (lines end at any line
// or paragraph separator; empty ones are dropped), a URL that does not parse
// as written, has another path than "/pair", has a query, or lacks a
// fragment holding exactly one "token" of 1 to 16,384 bytes without control
// or format characters; T3ReplyException(invalidEndpoint) when the URL's
// scheme, host and port, as written, are not exactly `endpoint`.
QString token(const QByteArray& output, const T3ReplyEndpoint& endpoint);

} // namespace pierlane::T3ReplyPairingOutput
