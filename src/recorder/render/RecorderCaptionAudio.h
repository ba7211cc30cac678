#pragma once

// The sound of an edit as the speech recogniser takes it (SpeechRecognizer.h):
// every audio track of the asset mixed into one channel at 16,000 Hz,
// written as a 16-bit PCM WAVE file. A file asset plays its tracks from time
// zero; a composition plays each segment of its audio tracks where the
// timeline puts it, a scene at another speed read faster or slower (its
// pitch goes with it, which the recogniser tolerates better than gaps).

#include "platform/MediaAsset.h"
#include "platform/MediaAssetReader.h"

#include <QString>

#include <atomic>

namespace pierlane::RecorderCaptionAudio {

inline constexpr int sampleRate = 16000;

// Writes the asset's sound to a new file at `path` (created exclusively,
// mode 0600), stopping early when `cancelled` becomes true (false is then
// answered and the partial file stays for the caller's folder removal).
// Throws MediaAssetError when the sound cannot be decoded, std::system_error
// when the file cannot be written.
bool write(MediaAssetReader& reader, const MediaAsset& asset, const QString& path, const std::atomic<bool>& cancelled);

} // namespace pierlane::RecorderCaptionAudio
