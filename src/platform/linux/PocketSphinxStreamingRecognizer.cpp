/*
 * Transcribes live audio with PocketSphinx, listening for the words of a given text. load() keeps
 * the pronunciation dictionary in memory and starts a decoder without words; setContext() then
 * gives it a bigram model of the text and those words' pronunciations, which must happen before a
 * stream can decode. A stream resamples audio to 16 kHz, opens an utterance when audio arrives and
 * ends it at the first pause after speech, for at most one line each. Streams borrow their model's
 * decoder, so they must not outlive the model.
 */
#include "platform/linux/PocketSphinxStreamingRecognizer.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <optional>
#include <vector>

namespace pierlane {

namespace pocketsphinxstreaming {

// The pronunciation dictionary's entries by word: each word's lines as the
// dictionary writes them (its alternatives, "word(2)", included).
using Pronunciations = QHash<QByteArray, QByteArray>;

// The dictionary file's entries; nothing when it cannot be read or holds
// none.
std::optional<Pronunciations> readPronunciations(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    Pronunciations entries;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + start, end - start);
        start = end + 1;
        const qsizetype space = line.indexOf(' ');
        if (space <= 0)
            continue;
        QByteArrayView word = line.first(space);
        // An alternative such as "read(2) R EH D" is filed under "read" with its line unchanged,
        // so one lookup returns every pronunciation.
        if (const qsizetype open = word.indexOf('('); open > 0)
            word = word.first(open);
        QByteArray& lines = entries[word.toByteArray()];
        lines.append(line.data(), line.size());
        lines.append('\n');
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

// Writes `bytes` to a fresh temporary file; false when it could not.
bool writeTemporary(QTemporaryFile& file, const QByteArray& bytes)
{
    // Without the flush, the decoder, which opens the file by name, could miss bytes still in Qt's
    // buffer.
    return file.open() && file.write(bytes) == bytes.size() && file.flush();
}

// The words of an ARPA word model (its unigrams), sentence marks left out.
QList<QByteArray> modelWords(const QByteArray& arpa)
{
    QList<QByteArray> words;
    const qsizetype begin = arpa.indexOf("\\1-grams:\n");
    const qsizetype end = arpa.indexOf("\n\\2-grams:", begin);
    if (begin < 0)
        return words;
    const QByteArray section = arpa.mid(begin, end < 0 ? -1 : end - begin);
    for (const QByteArray& line : section.split('\n')) {
        // A unigram line such as "-0.3979 the -0.5229" has the word second. This relies on
        // bigramModel() writing single spaces; the heading has one field and is skipped.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 2 && fields[1] != "<s>" && fields[1] != "</s>")
            words.append(fields[1]);
    }
    return words;
}

} // namespace pocketsphinxstreaming

namespace {

constexpr int modelRate = 16000;

// Words of a text as the dictionary spells them: lower case, letters,
// digits and apostrophes.
QList<QByteArray> spokenWords(const QString& text)
{
    QList<QByteArray> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        QString word;
        for (QChar c : text.mid(start, end - start).toLower()) {
            // The typographic apostrophe becomes the plain one, so that a word such as "don't"
            // matches the dictionary's spelling.
            if (c == QLatin1Char('\'') || c == QChar(0x2019))
                word.append(QLatin1Char('\''));
            else if (c.isLetterOrNumber())
                word.append(c);
        }
        start = end;
        if (!word.isEmpty() && word.at(0).isLetterOrNumber())
            words.append(word.toUtf8());
    }
    return words;
}

class Stream;

class Model : public StreamingSpeechModel {
public:
    Model(cmd_ln_t* config, ps_decoder_t* decoder, pocketsphinxstreaming::Pronunciations pronunciations)
        : m_config(config), m_decoder(decoder), m_pronunciations(std::move(pronunciations))
    {
    }
    ~Model() override
    {
        ps_free(m_decoder);
        cmd_ln_free_r(m_config);
    }

    // The decoder is given a dictionary of the context's words alone: the
    // word model's search maps every dictionary word into the model's word
    // table, whose size is the model's, so with the whole dictionary behind
    // it (some 134,000 words) each new context cost seconds of processor
    // time before listening could start.
    bool setContext(const QString& text, int, QString* failure) override
    {
        const QByteArray arpa = PocketSphinxStreamingRecognizer::bigramModel(
            text, [this](const QByteArray& word) { return m_pronunciations.contains(word); });
        QByteArray dictionary;
        for (const QByteArray& word : pocketsphinxstreaming::modelWords(arpa))
            dictionary += m_pronunciations.value(word);
        // Both files must last until the decoder has read them; they are removed when this method
        // returns.
        QTemporaryFile dictionaryFile;
        QTemporaryFile modelFile;
        if (!pocketsphinxstreaming::writeTemporary(dictionaryFile, dictionary) || !pocketsphinxstreaming::writeTemporary(modelFile, arpa)) {
            if (failure)
                *failure = QStringLiteral("The voice model's word list could not be written.");
            return false;
        }
        // The dictionary goes first, because the word model is matched against the words the
        // decoder then has. ps_set_lm_file stores the search under a name, replacing the last
        // context's, and ps_set_search makes it the active one.
        if (ps_load_dict(m_decoder, QFile::encodeName(dictionaryFile.fileName()).constData(), nullptr, nullptr) < 0
            || ps_set_lm_file(m_decoder, "context", QFile::encodeName(modelFile.fileName()).constData()) < 0
            || ps_set_search(m_decoder, "context") < 0) {
            if (failure)
                *failure = QStringLiteral("The voice model could not take the script's words.");
            return false;
        }
        return true;
    }

    std::unique_ptr<StreamingSpeechStream> createStream(QString* failure) override;

    ps_decoder_t* decoder() const { return m_decoder; }

private:
    cmd_ln_t* m_config;
    ps_decoder_t* m_decoder;
    pocketsphinxstreaming::Pronunciations m_pronunciations;
};

// The decoder holds one utterance at a time, so two streams of one model cannot have theirs open
// together.
class Stream : public StreamingSpeechStream {
public:
    explicit Stream(ps_decoder_t* decoder) : m_decoder(decoder) {}
    ~Stream() override
    {
        // An utterance left open would make the next stream's ps_start_utt fail on the shared
        // decoder.
        if (m_inUtterance)
            ps_end_utt(m_decoder);
        swr_free(&m_resampler);
    }

    bool addAudio(const float* samples, std::size_t count, int sampleRate, QString* failure) override
    {
        if (sampleRate <= 0)
            return fail(failure, QStringLiteral("The audio has no sample rate."));
        // The resampler lives across calls because it buffers samples the next call needs;
        // m_inputRate starts at 0, so the first call builds it.
        if (sampleRate != m_inputRate && !resetResampler(sampleRate))
            return fail(failure, QStringLiteral("The audio could not be converted for the voice model."));
        // An upper bound that includes samples buffered earlier: 4,800 samples at 48 kHz give
        // about 1,600, one piece below. The extra 16 keep the buffer from being empty when the
        // bound is 0 or an error.
        const int room = swr_get_out_samples(m_resampler, int(count));
        std::vector<qint16> converted(size_t(std::max(room, 0)) + 16);
        uint8_t* out = reinterpret_cast<uint8_t*>(converted.data());
        const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
        const int made = swr_convert(m_resampler, &out, int(converted.size()), &in, int(count));
        if (made < 0)
            return fail(failure, QStringLiteral("The audio could not be converted for the voice model."));
        // Fed in pieces of 0.1 s, so that a pause ends its line where it is.
        constexpr int piece = modelRate / 10;
        for (int at = 0; at < made; at += piece) {
            const int length = std::min(piece, made - at);
            if (!m_inUtterance) {
                if (ps_start_utt(m_decoder) < 0)
                    return fail(failure, QStringLiteral("The voice model could not start listening."));
                m_inUtterance = true;
                m_heardSpeech = false;
                // Noted before the piece is counted, so a line starts where its utterance opened,
                // any silence before the speech included.
                m_utteranceStart = m_fed;
            }
            if (ps_process_raw(m_decoder, converted.data() + at, size_t(length), FALSE, FALSE) < 0)
                return fail(failure, QStringLiteral("The voice model could not take the audio."));
            m_fed += length;
            // Silence before any speech leaves the utterance open; the rest of this call's audio
            // after a line's end opens a new one.
            const bool speaking = ps_get_in_speech(m_decoder);
            if (speaking)
                m_heardSpeech = true;
            else if (m_heardSpeech)
                endLine();
        }
        return true;
    }

    // The finished lines, oldest first, then the one being spoken with its words so far. That one
    // already has the id it keeps when finished, so a caller can replace its text rather than add
    // a line.
    std::optional<std::vector<StreamingTranscriptLine>> transcript(QString*) override
    {
        std::vector<StreamingTranscriptLine> lines = m_completed;
        if (m_inUtterance && m_heardSpeech) {
            int32 score = 0;
            const char* hypothesis = ps_get_hyp(m_decoder, &score);
            const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
            if (!text.isEmpty())
                lines.push_back({text, float(double(m_utteranceStart) / modelRate), m_nextId, false});
        }
        return lines;
    }

private:
    static bool fail(QString* failure, const QString& sentence)
    {
        if (failure)
            *failure = sentence;
        return false;
    }

    bool resetResampler(int rate)
    {
        swr_free(&m_resampler);
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&m_resampler, &mono, AV_SAMPLE_FMT_S16, modelRate, &mono, AV_SAMPLE_FMT_FLT, rate, 0,
                                nullptr)
                < 0
            || swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            // A rate of 0 matches no accepted input, so the next addAudio() tries again rather
            // than using a null resampler.
            m_inputRate = 0;
            return false;
        }
        m_inputRate = rate;
        return true;
    }

    void endLine()
    {
        // Ending comes before asking for the words: the decoder then completes its search, and the
        // result can differ from the last unfinished line.
        ps_end_utt(m_decoder);
        m_inUtterance = false;
        int32 score = 0;
        const char* hypothesis = ps_get_hyp(m_decoder, &score);
        const QString text = hypothesis ? QString::fromUtf8(hypothesis).trimmed() : QString();
        if (!text.isEmpty())
            m_completed.push_back({text, float(double(m_utteranceStart) / modelRate), m_nextId, true});
        // Counts up even when no words were recognised, so ids can have gaps but are not reused
        // within the stream.
        ++m_nextId;
        // Only the lines still asked about are kept: the last few.
        if (m_completed.size() > 4)
            m_completed.erase(m_completed.begin());
    }

    ps_decoder_t* m_decoder;
    SwrContext* m_resampler = nullptr;
    int m_inputRate = 0;
    bool m_inUtterance = false;
    bool m_heardSpeech = false;
    // Samples given to the decoder since the stream began, at 16 kHz whatever the input rate; an
    // utterance opened at 48,000 starts at 48,000 / 16,000 = 3 s.
    qint64 m_fed = 0;
    qint64 m_utteranceStart = 0;
    std::uint64_t m_nextId = 1;
    std::vector<StreamingTranscriptLine> m_completed;
};

std::unique_ptr<StreamingSpeechStream> Model::createStream(QString*)
{
    return std::make_unique<Stream>(m_decoder);
}

} // namespace

PocketSphinxStreamingRecognizer::PocketSphinxStreamingRecognizer()
{
    err_set_logfp(nullptr);
}

PocketSphinxStreamingRecognizer::~PocketSphinxStreamingRecognizer() = default;

std::unique_ptr<StreamingSpeechModel> PocketSphinxStreamingRecognizer::load(const QString& folder, Architecture,
                                                                            QString* failure)
{
    const QString failed = QStringLiteral("The voice model could not be loaded.");
    // The dictionary is read here, once per model; the decoder starts with
    // none and takes the words of each context from it (setContext).
    std::optional<pocketsphinxstreaming::Pronunciations> pronunciations =
        pocketsphinxstreaming::readPronunciations(folder + QLatin1Char('/') + dictionaryName);
    if (!pronunciations) {
        if (failure)
            *failure = failed;
        return nullptr;
    }
    const QByteArray hmm = QFile::encodeName(folder);
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", "/dev/null", nullptr);
    ps_decoder_t* decoder = config ? ps_init(config) : nullptr;
    if (!decoder) {
        // ps_init does not take over the caller's configuration, so it is freed here when the
        // decoder fails; on success both pass to Model.
        if (config)
            cmd_ln_free_r(config);
        if (failure)
            *failure = failed;
        return nullptr;
    }
    return std::make_unique<Model>(config, decoder, std::move(*pronunciations));
}

bool PocketSphinxStreamingRecognizer::listensFor(const StreamingSpeechModel& model, const QByteArray& word)
{
    const auto* ours = dynamic_cast<const Model*>(&model);
    if (!ours)
        return false;
    // Asks the decoder's current dictionary, so after setContext() it is that context's words that
    // count, not the whole file's. The returned string is the caller's to free, and ckd_free
    // accepts null.
    char* pronunciation = ps_lookup_word(ours->decoder(), word.constData());
    const bool known = pronunciation != nullptr;
    ckd_free(pronunciation);
    return known;
}

QByteArray PocketSphinxStreamingRecognizer::bigramModel(const QString& text,
                                                        const std::function<bool(const QByteArray& word)>& known)
{
    QList<QByteArray> words;
    // Unknown words are dropped before pairs are counted, so their neighbours become a pair: with
    // "zorb" unknown, "the zorb cat" counts as "the cat".
    for (const QByteArray& word : spokenWords(text)) {
        if (known(word))
            words.append(word);
    }
    // With no word of the text known, a few common ones keep the model
    // valid (the decoder needs one to listen at all).
    if (words.isEmpty()) {
        for (const char* common : {"the", "a", "and", "of", "to", "i", "you", "it"}) {
            if (known(common))
                words.append(common);
        }
    }
    QMap<QByteArray, int> unigrams;
    QMap<QPair<QByteArray, QByteArray>, int> bigrams;
    QByteArray previous = "<s>";
    for (const QByteArray& word : std::as_const(words)) {
        ++unigrams[word];
        ++bigrams[{previous, word}];
        previous = word;
    }
    ++bigrams[{previous, QByteArray("</s>")}];
    // The extra 1 is the sentence end, so the probabilities sum to 1: "the cat the dog" gives a
    // total of 5, with "the" at 2/5 and "cat", "dog" and the end at 1/5 each.
    const double total = double(words.size()) + 1;

    // Seen pairs take most of their word's weight; the rest backs off to
    // the words alone, so skipped and repeated passages stay reachable.
    constexpr double kept = 0.7;
    const auto log10Text = [](double value) { return QByteArray::number(std::log10(value), 'f', 4); };
    QMap<QByteArray, int> starts;
    for (auto it = bigrams.cbegin(); it != bigrams.cend(); ++it)
        starts[it.key().first] += it.value();

    // The header's counts must match the lines written below: the added 2 are the sentence marks,
    // which `unigrams` does not hold.
    QByteArray arpa = "\\data\\\nngram 1=" + QByteArray::number(unigrams.size() + 2) + "\nngram 2="
        + QByteArray::number(bigrams.size()) + "\n\n\\1-grams:\n";
    // A pair not in the text scores the first word's back-off times the second word's own
    // probability: in "the cat the dog", "dog cat" gets 0.3 * 1/5 = 0.06.
    const QByteArray backoff = log10Text(1 - kept);
    arpa += log10Text(1 / total) + " </s> 0\n";
    // The start mark is never predicted, only followed, so it gets -99, ARPA's usual way to write
    // the logarithm of zero, but it still needs a back-off weight.
    arpa += "-99 <s> " + backoff + "\n";
    for (auto it = unigrams.cbegin(); it != unigrams.cend(); ++it)
        arpa += log10Text(it.value() / total) + " " + it.key() + " " + backoff + "\n";
    arpa += "\n\\2-grams:\n";
    for (auto it = bigrams.cbegin(); it != bigrams.cend(); ++it) {
        // In "the cat the dog", "the" begins two pairs, so "the cat" gets 0.7 * 1/2 = 0.35,
        // written as -0.4559.
        const double share = kept * it.value() / starts.value(it.key().first);
        arpa += log10Text(share) + " " + it.key().first + " " + it.key().second + "\n";
    }
    arpa += "\n\\end\\\n";
    return arpa;
}

} // namespace pierlane
