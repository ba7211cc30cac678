#pragma once

// Turns a player's artwork address into the small cover the music views
// show and the album palette drawn from it. The address comes from another
// program, so it is treated as outside input: only a regular local file or
// an https answer, each under a byte cap; the picture's dimensions are read
// before it is decoded and an oversized one is refused; decoding is scaled
// straight to the thumbnail. The work runs off the main thread and each
// result comes back with the generation token it was asked with.

#include "music/AlbumPalette.h"
#include "platform/HttpTransport.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QUrl;

namespace pierlane {

// Why an artwork address gave no cover.
enum class ArtworkFailure {
    none,
    unsupportedAddress, // a scheme other than file: and https:, or a malformed address
    notRegularFile,     // a directory, device, FIFO, socket or missing file
    tooManyBytes,       // more bytes than the cap
    unreadable,         // the file or the answer could not be read
    timedOut,           // the answer did not arrive in time
    redirected,         // the server answered with a redirection
    notAnImage,         // the bytes are not a picture the image readers know
    tooLarge,           // the picture's dimensions are beyond the limit
    cancelled,          // the loader was going away
};

struct ArtworkLimits {
    // Bytes accepted from a file or an answer (decimal: 8 MB).
    qint64 maxBytes = 8'000'000;
    // Longest side and pixel count accepted before decoding.
    int maxSide = 10'000;
    qint64 maxPixels = 40'000'000;
    // The longest side of the thumbnail; smaller pictures stay as they are.
    int thumbnailSide = 192;
    // Milliseconds an https answer may take as a whole.
    int timeoutMs = 10'000;
};

// Which address schemes are read. The program reads file: and https:; tests
// turn on plain http, which is taken only from a loopback host.
struct ArtworkSchemePolicy {
    bool allowFile = true;
    bool allowHttps = true;
    bool allowLoopbackHttp = false;
};

struct ArtworkResult {
    QUuid generation;
    QString address;
    QImage thumbnail; // null when there is none
    std::optional<AlbumPalette> palette;
    ArtworkFailure failure = ArtworkFailure::none;
};

class ArtworkLoader : public QObject {
    Q_OBJECT
public:
    // Covers on the web come through `http`; without it they are unreadable.
    explicit ArtworkLoader(std::shared_ptr<HttpTransport> http = {}, QObject* parent = nullptr);
    // Waits for running work, which stops at its next step.
    ~ArtworkLoader() override;

    void setLimits(const ArtworkLimits& limits) { m_limits = limits; }
    const ArtworkLimits& limits() const { return m_limits; }
    void setSchemePolicy(const ArtworkSchemePolicy& policy) { m_policy = policy; }
    const ArtworkSchemePolicy& schemePolicy() const { return m_policy; }

    // Starts loading `address` off the main thread; `loaded` brings the
    // result back on the loader's thread with `generation`.
    void load(const QString& address, const QUuid& generation);

    // The whole work done on the calling thread (which needs no event loop
    // of its own): read, check, decode, palette.
    static ArtworkResult loadNow(HttpTransport* http, const QString& address, const QUuid& generation, const ArtworkLimits& limits,
                                 const ArtworkSchemePolicy& policy,
                                 const std::shared_ptr<std::atomic<bool>>& cancelled = {});

    // The steps, for callers that hold the bytes already.
    struct Bytes {
        QByteArray data;
        ArtworkFailure failure = ArtworkFailure::none;
    };
    static Bytes readAddress(HttpTransport* http, const QString& address, const ArtworkLimits& limits, const ArtworkSchemePolicy& policy,
                             const std::shared_ptr<std::atomic<bool>>& cancelled = {});
    static Bytes readLocalFile(const QString& path, qint64 maxBytes);
    // The bytes at `url` through `http` (none: unreadable), on the calling
    // thread, which needs no event loop of its own.
    static Bytes readHttp(HttpTransport* http, const QUrl& url, const ArtworkLimits& limits,
                          const std::shared_ptr<std::atomic<bool>>& cancelled = {});
    // readHttp over `http`, for whoever shows covers from the web.
    static std::function<Bytes(const QUrl&, const ArtworkLimits&, const std::shared_ptr<std::atomic<bool>>&)>
    fetchOver(std::shared_ptr<HttpTransport> http);
    // Decodes `data` scaled to the thumbnail side; fills the thumbnail and
    // the palette or the failure.
    static void decode(const QByteArray& data, const ArtworkLimits& limits, ArtworkResult& into);

signals:
    void loaded(const pierlane::ArtworkResult& result);

private:
    ArtworkLimits m_limits;
    ArtworkSchemePolicy m_policy;
    std::shared_ptr<HttpTransport> m_http;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// Fetches the bytes at a web address on the calling (worker) thread: the
// program's network access, handed to whoever shows covers from the web. It
// gives up early once `cancelled` is set.
using ArtworkFetch = std::function<ArtworkLoader::Bytes(const QUrl& address, const ArtworkLimits& limits,
                                                        const std::shared_ptr<std::atomic<bool>>& cancelled)>;

} // namespace pierlane

Q_DECLARE_METATYPE(pierlane::ArtworkResult)
