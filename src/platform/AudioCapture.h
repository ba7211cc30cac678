#pragma once

// Voice memos from the sound input: a recorder captures the default input
// into a new compressed audio file, with a level reading of what it hears.
// The app's backend reads the sound server's default source and encodes AAC
// in an MPEG-4 audio file; the in-memory one lets tests set every outcome.

#include <QString>

#include <memory>

namespace pierlane {

// One take being written to its own file. Main thread.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    // The file the take goes to (created when the recorder was made).
    virtual QString path() const = 0;
    // Starts capturing, or resumes after pause(). False when the input could
    // not be opened or started; the recorder then captures nothing.
    virtual bool record() = 0;
    // Stops taking samples until record() is called again.
    virtual void pause() = 0;
    // Ends the take and finishes the file. True only when every captured
    // sample was written and the file was completed and closed cleanly.
    // Calling it again answers the first outcome.
    virtual bool stop() = 0;
    // Seconds of audio in the take so far.
    virtual double currentTime() const = 0;
    // Refreshes the level reading from the latest samples.
    virtual void updateMeters() = 0;
    // The average power of the latest samples of `channel` in decibels
    // relative to full scale, -160 (silence) to 0.
    virtual double averagePower(int channel) const = 0;
    // Why the file could not be written; empty while nothing failed.
    virtual QString failure() const = 0;
};

class AudioCapture {
public:
    // What a take is encoded as.
    struct Settings {
        int sampleRate = 44100;
        int channels = 1;
        // 0 (lowest) to 127 (highest); 96 is the high step.
        int quality = 96;
    };

    virtual ~AudioCapture() = default;

    // A recorder for a new file in `folder` (which must exist) named `stem`
    // followed by `extension`; when that name is taken, `stem` "-2", "-3" ...
    // An existing file is never opened or replaced. Null with the reason in
    // `failure` when the file or the encoder could not be made.
    virtual std::unique_ptr<AudioRecorder> createRecorder(const QString& folder, const QString& stem,
                                                          const QString& extension, const Settings& settings,
                                                          QString* failure) = 0;

    // Creates a new, empty, private (0600) file in `folder` under the first
    // free name of `stem` + `extension`, `stem`-2 + `extension`, ... (up to
    // 999 tries), with an exclusive create that never follows a link. Answers
    // the open descriptor (the caller closes it) and sets `path`; -1 with
    // the reason in `failure` otherwise.
    static int createExclusiveFile(const QString& folder, const QString& stem, const QString& extension,
                                   QString* path, QString* failure);
    // Removes the file at `path` only while it is still the file open as
    // `fd` (same device and inode), so a take that never started leaves no
    // empty file and nothing else is removed in its place.
    static void removeIfSame(const QString& path, int fd);
};

} // namespace pierlane
