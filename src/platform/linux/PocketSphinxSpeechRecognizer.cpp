#include "platform/linux/PocketSphinxSpeechRecognizer.h"

#include "foundation/SafeFileRead.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace pierlane {

namespace {

constexpr int kSampleRate = 16000;
// The most audio read: a little over ten minutes at 16 kHz, as the caption
// run allows.
constexpr qint64 kMostWaveBytes = 64 * 1024 * 1024;
// Analysis frames of 10 ms for finding pauses.
constexpr int kFrameSamples = kSampleRate / 100;
// A pause of this many frames is a place to cut.
constexpr int kPauseFrames = 25;
// No piece longer than this many seconds: a piece with no pause in it is cut
// at its quietest frame near the limit.
constexpr int kLongestPieceSeconds = 20;
// Samples handed to the decoder at a time; cancellation is noticed between
// them.
constexpr int kChunkSamples = kSampleRate / 4;

// The samples of a 16 kHz mono 16-bit PCM RIFF WAVE file, or why not.
std::optional<std::vector<int16_t>> readWave(const QString& path, QString* error)
{
    const auto bytes = SafeFileRead::readRegularFile(path, kMostWaveBytes, error);
    if (!bytes)
        return std::nullopt;
    const auto refuse = [&](const char* reason) -> std::optional<std::vector<int16_t>> {
        *error = QString::fromLatin1(reason);
        return std::nullopt;
    };
    const char* data = bytes->constData();
    const qsizetype size = bytes->size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return refuse("The audio is not a WAVE file.");
    bool formatSeen = false;
    qsizetype at = 12;
    while (at + 8 <= size) {
        const quint32 chunkSize = qFromLittleEndian<quint32>(data + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = std::min<qsizetype>(qsizetype(chunkSize), size - body);
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            if (available < 16)
                return refuse("The audio's format is unreadable.");
            const quint16 format = qFromLittleEndian<quint16>(data + body);
            const quint16 channels = qFromLittleEndian<quint16>(data + body + 2);
            const quint32 rate = qFromLittleEndian<quint32>(data + body + 4);
            const quint16 bits = qFromLittleEndian<quint16>(data + body + 14);
            if (format != 1 || channels != 1 || rate != kSampleRate || bits != 16)
                return refuse("The audio is not 16 kHz mono 16-bit PCM.");
            formatSeen = true;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            if (!formatSeen)
                return refuse("The audio's format is unreadable.");
            std::vector<int16_t> samples(size_t(available / 2));
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = qFromLittleEndian<qint16>(data + body + qsizetype(2 * i));
            return samples;
        }
        // Chunks are padded to an even length.
        at = body + qsizetype(chunkSize) + (chunkSize & 1);
    }
    return refuse("The audio holds no samples.");
}

struct Piece {
    size_t begin = 0;
    size_t end = 0;
};

// The speech cut into pieces at its pauses. A frame is quiet when its level
// is near the recording's own floor (its tenth percentile), so the cut
// follows the recording rather than a fixed level; pieces with no loud frame
// are left out.
std::vector<Piece> speechPieces(const std::vector<int16_t>& samples)
{
    const size_t frames = samples.size() / kFrameSamples + (samples.size() % kFrameSamples ? 1 : 0);
    if (frames == 0)
        return {};
    std::vector<double> level(frames);
    for (size_t f = 0; f < frames; ++f) {
        const size_t from = f * kFrameSamples;
        const size_t to = std::min(samples.size(), from + kFrameSamples);
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(samples[i]) * samples[i];
        level[f] = 10 * std::log10(sum / double(to - from) + 1);
    }
    std::vector<double> sorted = level;
    std::nth_element(sorted.begin(), sorted.begin() + frames / 10, sorted.end());
    const double floor = sorted[frames / 10];
    const double peak = *std::max_element(level.begin(), level.end());
    // Halfway (in decibels) from the floor to the peak, but at least 12 dB
    // over the floor.
    const double threshold = std::max(floor + 12, (floor + peak) / 2 - 6);
    std::vector<bool> loud(frames);
    for (size_t f = 0; f < frames; ++f)
        loud[f] = level[f] > threshold;

    std::vector<Piece> pieces;
    size_t pieceStart = 0;
    bool hasSpeech = false;
    size_t quietRun = 0;
    const auto close = [&](size_t endFrame) {
        if (hasSpeech && endFrame > pieceStart)
            pieces.push_back(Piece{pieceStart * kFrameSamples, std::min(samples.size(), endFrame * kFrameSamples)});
        pieceStart = endFrame;
        hasSpeech = false;
    };
    const size_t longest = size_t(kLongestPieceSeconds) * 100;
    for (size_t f = 0; f < frames; ++f) {
        if (loud[f]) {
            if (quietRun >= kPauseFrames) {
                // Cut in the middle of the pause, keeping some of it on
                // each side.
                close(f - quietRun / 2);
            }
            quietRun = 0;
            hasSpeech = true;
        } else {
            ++quietRun;
        }
        if (f + 1 - pieceStart >= longest) {
            // No pause long enough: cut at the quietest frame of the last
            // fifth.
            const size_t from = pieceStart + longest * 4 / 5;
            size_t quietest = from;
            for (size_t g = from; g <= f; ++g) {
                if (level[g] < level[quietest])
                    quietest = g;
            }
            close(quietest + 1);
            hasSpeech = std::any_of(loud.begin() + std::ptrdiff_t(pieceStart), loud.begin() + std::ptrdiff_t(f + 1),
                [](bool b) { return b; });
        }
    }
    close(frames);
    return pieces;
}

// One PocketSphinx decoder with its configuration.
class Decoder {
public:
    explicit Decoder(const PocketSphinxSpeechRecognizer::Settings& settings)
    {
        const QByteArray hmm = QFile::encodeName(settings.acousticModel);
        const QByteArray dict = QFile::encodeName(settings.dictionary);
        const QByteArray lm = QFile::encodeName(settings.languageModel);
        if (settings.fastSearch) {
            // Narrower beams than PocketSphinx's defaults: a bit over half
            // the work for nearly the same words.
            m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                "-lm", lm.constData(), "-beam", "1e-40", "-pbeam", "1e-40", "-wbeam", "1e-25", nullptr);
        } else {
            m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(),
                "-lm", lm.constData(), nullptr);
        }
        if (m_config)
            m_decoder = ps_init(m_config);
        if (m_decoder)
            m_frameRate = cmd_ln_int32_r(m_config, "-frate");
    }
    ~Decoder()
    {
        if (m_decoder)
            ps_free(m_decoder);
        if (m_config)
            cmd_ln_free_r(m_config);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool isValid() const { return m_decoder && m_frameRate > 0; }

    // The words of one piece, times from the start of the recording; false
    // when cancelled or the decoder failed.
    bool decode(const std::vector<int16_t>& samples, const Piece& piece, const std::atomic<bool>& cancelled,
                std::vector<SpeechWord>& words)
    {
        if (ps_start_utt(m_decoder) < 0)
            return false;
        for (size_t at = piece.begin; at < piece.end; at += kChunkSamples) {
            if (cancelled.load()) {
                ps_end_utt(m_decoder);
                return false;
            }
            const size_t count = std::min<size_t>(kChunkSamples, piece.end - at);
            if (ps_process_raw(m_decoder, samples.data() + at, count, FALSE, FALSE) < 0) {
                ps_end_utt(m_decoder);
                return false;
            }
        }
        if (ps_end_utt(m_decoder) < 0)
            return false;
        // This PocketSphinx counts a word's frames from the decoder's first
        // utterance rather than from the current one; both are taken.
        const int framesBefore = m_framesDecoded;
        m_framesDecoded += int((piece.end - piece.begin) * size_t(m_frameRate) / kSampleRate);
        std::vector<SpeechWord> found;
        int earliest = std::numeric_limits<int>::max();
        for (ps_seg_t* seg = ps_seg_iter(m_decoder); seg; seg = ps_seg_next(seg)) {
            QString word = QString::fromUtf8(ps_seg_word(seg));
            // Silences, fillers and sentence marks are no words; alternative
            // pronunciations carry a "(2)" the text does not.
            if (word.isEmpty() || word.startsWith(QLatin1Char('<')) || word.startsWith(QLatin1Char('['))
                || word.startsWith(QLatin1String("++")))
                continue;
            const qsizetype variant = word.indexOf(QLatin1Char('('));
            if (variant > 0)
                word.truncate(variant);
            int first = 0;
            int last = 0;
            ps_seg_frames(seg, &first, &last);
            earliest = std::min(earliest, first);
            found.push_back(SpeechWord{word, double(first), double(last - first + 1) / m_frameRate});
        }
        const int base = earliest >= framesBefore ? framesBefore : 0;
        const double offset = double(piece.begin) / kSampleRate;
        for (SpeechWord& w : found) {
            w.start = offset + (w.start - base) / m_frameRate;
            words.push_back(std::move(w));
        }
        return true;
    }

private:
    cmd_ln_t* m_config = nullptr;
    ps_decoder_t* m_decoder = nullptr;
    int m_frameRate = 0;
    int m_framesDecoded = 0;
};

class PocketSphinxTask : public SpeechRecognitionTask {
public:
    PocketSphinxTask(PocketSphinxSpeechRecognizer::Settings settings, QString path,
                     SpeechRecognizer::Handler handler)
        : m_handler(std::move(handler))
    {
        m_runner = std::thread([this, settings = std::move(settings), path = std::move(path)] {
            run(settings, path);
        });
    }
    ~PocketSphinxTask() override
    {
        cancel();
        if (m_runner.joinable() && std::this_thread::get_id() != m_runner.get_id())
            m_runner.join();
        else if (m_runner.joinable())
            m_runner.detach();
    }

    // Returns without waiting for the decoders, which stop at their next
    // quarter second of sound (or once their models are loaded): a time-out
    // or the user's cancel never holds up the caller's thread for long.
    void cancel() override
    {
        m_cancelled.store(true);
        if (std::this_thread::get_id() == m_runner.get_id())
            return;
        // Waits out a handler call under way, so none follows.
        std::lock_guard lock(m_handlerMutex);
    }

private:
    void answer(const SpeechRecognitionResult& result)
    {
        std::lock_guard lock(m_handlerMutex);
        if (!m_cancelled.load())
            m_handler(result);
    }

    void run(const PocketSphinxSpeechRecognizer::Settings& settings, const QString& path)
    {
        QString error;
        const auto samples = readWave(path, &error);
        if (!samples) {
            answer(SpeechRecognitionResult{std::nullopt, false, error});
            return;
        }
        const std::vector<Piece> pieces = speechPieces(*samples);
        std::vector<std::vector<SpeechWord>> words(pieces.size());
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        const auto work = [&] {
            Decoder decoder(settings);
            if (!decoder.isValid()) {
                failed.store(true);
                return;
            }
            for (size_t i = next++; i < pieces.size() && !m_cancelled.load() && !failed.load(); i = next++) {
                if (!decoder.decode(*samples, pieces[i], m_cancelled, words[i]) && !m_cancelled.load())
                    failed.store(true);
            }
        };
        const size_t workers = std::clamp<size_t>(size_t(settings.decoders), 1, std::max<size_t>(pieces.size(), 1));
        std::vector<std::thread> threads;
        for (size_t i = 1; i < workers; ++i)
            threads.emplace_back(work);
        work();
        for (std::thread& thread : threads)
            thread.join();
        if (m_cancelled.load())
            return;
        if (failed.load()) {
            answer(SpeechRecognitionResult{std::nullopt, false,
                QStringLiteral("The speech recogniser could not load its model or decode the audio.")});
            return;
        }
        std::vector<SpeechWord> all;
        for (auto& piece : words)
            all.insert(all.end(), piece.begin(), piece.end());
        answer(SpeechRecognitionResult{std::move(all), true, {}});
    }

    SpeechRecognizer::Handler m_handler;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_handlerMutex;
    std::thread m_runner;
};

} // namespace

PocketSphinxSpeechRecognizer::PocketSphinxSpeechRecognizer()
    : PocketSphinxSpeechRecognizer(Settings{})
{
}

PocketSphinxSpeechRecognizer::PocketSphinxSpeechRecognizer(Settings settings)
    : m_settings(std::move(settings))
{
    // PocketSphinx logs every setting and every utterance to the standard
    // error; the application has nothing to learn from that.
    err_set_logfp(nullptr);
}

PocketSphinxSpeechRecognizer::~PocketSphinxSpeechRecognizer() = default;

bool PocketSphinxSpeechRecognizer::isAvailable(const QString& localeIdentifier)
{
    QString language = localeIdentifier;
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (language.compare(QLatin1String("en-US"), Qt::CaseInsensitive) != 0)
        return false;
    return QFileInfo(m_settings.acousticModel).isDir() && QFileInfo(m_settings.dictionary).isFile()
        && QFileInfo(m_settings.languageModel).isFile();
}

void PocketSphinxSpeechRecognizer::requestAuthorization(std::function<void(bool authorized)> answer)
{
    answer(true);
}

std::unique_ptr<SpeechRecognitionTask> PocketSphinxSpeechRecognizer::recognitionTask(const QString& path,
    const QString& /*localeIdentifier*/, Handler handler)
{
    return std::make_unique<PocketSphinxTask>(m_settings, path, std::move(handler));
}

} // namespace pierlane
