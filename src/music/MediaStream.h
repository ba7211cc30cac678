#pragma once

// The media helper's stream: bytes become lines, and each line (one JSON
// event holding a whole item or a partial update) merges into the running
// item. Pure and single-owner: the stream reader keeps one of each per run.

#include "music/PlayingItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <optional>

namespace pierlane {

// Cuts the stream's bytes into lines at each line feed.
class MediaStreamFraming {
public:
    // A remainder longer than this is thrown away after each chunk, so one
    // line can never grow the buffer without bound.
    static constexpr qsizetype maximumRemainder = 24'000'000;

    // Appends `chunk` and answers the complete lines it finished, each
    // without its line feed (every other byte, a carriage return included,
    // stays); then drops an overlong remainder.
    QList<QByteArray> append(const QByteArray& chunk);

    const QByteArray& remainder() const { return m_buffer; }

private:
    QByteArray m_buffer;
};

// What one stream line gave.
struct MediaObservation {
    // False for a line that could not be read; the caller drops it.
    bool readable = false;
    // The item to publish; none when nothing plays.
    std::optional<PlayingItem> item;

    bool operator==(const MediaObservation&) const = default;
};

class MediaStreamState {
public:
    // Merges one line (without its line feed). `now` stamps the position of
    // a new track that arrives without one.
    MediaObservation receiveObservation(const QByteArray& line, const QDateTime& now);
    MediaObservation receiveObservation(const QByteArray& line)
    {
        return receiveObservation(line, QDateTime::currentDateTimeUtc());
    }

    const PlayingItem& state() const { return m_state; }

private:
    PlayingItem m_state{};
};

} // namespace pierlane
