#pragma once

// Speech for the caption tests and benchmarks: espeak-ng reads SSML (so that
// the text can hold pauses, <break time="1500ms"/>) in its Klatt voice, the
// one of espeak-ng's that PocketSphinx's US English model hears best, and
// ffmpeg turns it into the file a test needs. Every file goes into the
// caller's folder; an empty answer means a tool failed.

#include <QString>
#include <QStringList>

namespace pierlane::testsupport {

// The spoken SSML as a 16 kHz mono 16-bit PCM WAVE file `name`.
QString spokenWave(const QString& folder, const QString& ssml, const QString& name);

// The spoken SSML as an MP4 movie `name`: a small H.264 test picture and
// the speech as AAC, both cut to `seconds` (0: the speech's own length).
QString spokenMovie(const QString& folder, const QString& ssml, const QString& name, double seconds = 0);

// The words of a text in lower case, without punctuation.
QStringList wordsOf(const QString& text);

// How many of `expected` appear in `heard`, in order (the longest common
// subsequence), compared in lower case.
int wordsInOrder(const QStringList& expected, const QStringList& heard);

} // namespace pierlane::testsupport
