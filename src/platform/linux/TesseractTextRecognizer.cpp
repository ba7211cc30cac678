#include "platform/linux/TesseractTextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <leptonica/allheaders.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace pierlane {

namespace {

// Beyond this many idle engines a returned one is dropped: a burst of
// parallel requests does not keep its memory (some 20 MB each) for good.
constexpr std::size_t idleEngineLimit = 2;

// Pictures smaller than this on their longer side are doubled for the
// accurate level when their text is small.
constexpr int accurateUpscaleBelow = 1600;

// Text whose lines are all at least this many pixels across their short
// side (a font of some 36 pixels) reads as well unscaled: the engine
// brings each line to its own size anyway, and a doubled picture only
// makes the lines slower to find. Smaller text gains from the doubling.
constexpr int smallTextBelow = 28;

// When most of a picture's marks (its letters, in a picture of text) are
// lower than this, its text is small for certain (most letters are about
// half a font's size high, and the lines of fonts up to some 32 pixels
// are small): such a picture is doubled without looking for its lines
// first. Marks of three pixels or less (dots, specks) are not counted.
constexpr int smallMarkBelow = 19;
constexpr int speckHeight = 3;

// Frames and screens carry no resolution; without one Tesseract guesses
// and says so on the standard error for every picture.
constexpr int screenResolution = 96;

QString textOf(char* utf8)
{
    const QString text = QString::fromUtf8(utf8).trimmed();
    delete[] utf8;
    return text;
}

} // namespace

class TesseractTextRecognizer::Request : public TextRecognitionRequest {
public:
    Request(TesseractTextRecognizer& owner, TextRecognitionOptions options)
        : m_owner(owner)
        , m_options(options)
    {
    }

    TextRecognitionResult perform(QImage image) override
    {
        if (m_cancelled.load())
            return TextRecognitionResult::cancelledResult();
        if (image.isNull() || image.width() < 1 || image.height() < 1)
            return TextRecognitionResult::failure(QStringLiteral("The image is empty."));
        // The engine's parallel loops stay on this thread: several requests
        // run side by side already, and spinning helper threads slow every
        // one of them down on a busy machine.
        omp_set_num_threads(1);
        // The engine reads grey: converted here once, and the colour
        // picture let go at once when it was handed over.
        QImage grey = std::move(image).convertToFormat(QImage::Format_Grayscale8);
        image = QImage();

        QString error;
        std::unique_ptr<Engine> engine = m_owner.borrow(m_options.usesLanguageCorrection, &error);
        if (!engine)
            return TextRecognitionResult::failure(error);
        tesseract::TessBaseAPI& api = *engine->api;
        api.SetPageSegMode(tesseract::PSM_AUTO);
        api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        api.SetSourceResolution(screenResolution);
        if (m_options.recognitionLevel == TextRecognitionLevel::accurate
            && std::max(grey.width(), grey.height()) < accurateUpscaleBelow
            && (hasMostlySmallMarks(api) || hasSmallText(api))) {
            api.Clear();
            grey = grey.scaled(grey.width() * 2, grey.height() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
            // The doubled picture has twice the pixels per inch: said so,
            // the engine finds lines on a copy at its usual scale rather
            // than on one as large as the doubled picture.
            api.SetSourceResolution(screenResolution * 2);
        }
        // The engine read the pixels into a picture of its own: ours goes
        // before the recognition, when the engine needs the most memory.
        const int width = grey.width();
        const int height = grey.height();
        grey = QImage();

        tesseract::ETEXT_DESC monitor;
        monitor.cancel = [](void* request, int) { return static_cast<Request*>(request)->m_cancelled.load(); };
        monitor.cancel_this = this;
        const int status = api.Recognize(&monitor);
        TextRecognitionResult result;
        if (m_cancelled.load()) {
            result = TextRecognitionResult::cancelledResult();
        } else if (status != 0) {
            result = TextRecognitionResult::failure(QStringLiteral("The text recogniser could not read the image."));
        } else {
            result.observations = lines(api, width, height);
        }
        api.Clear();
        m_owner.giveBack(std::move(engine));
        return result;
    }

    void cancel() override { m_cancelled.store(true); }

private:
    // Whether most marks of the engine's black-and-white copy of its
    // picture are small. The copy is the one its lines are then found on.
    static bool hasMostlySmallMarks(tesseract::TessBaseAPI& api)
    {
        Pix* binary = api.GetThresholdedImage();
        if (!binary)
            return false;
        Boxa* marks = pixConnCompBB(binary, 8);
        pixDestroy(&binary);
        if (!marks)
            return false;
        std::vector<int> heights;
        const int count = boxaGetCount(marks);
        heights.reserve(std::size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            l_int32 x = 0, y = 0, w = 0, h = 0;
            if (boxaGetBoxGeometry(marks, i, &x, &y, &w, &h) == 0 && h > speckHeight)
                heights.push_back(h);
        }
        boxaDestroy(&marks);
        if (heights.empty())
            return false;
        const auto middle = heights.begin() + std::ptrdiff_t(heights.size() / 2);
        std::nth_element(heights.begin(), middle, heights.end());
        return *middle < smallMarkBelow;
    }

    // Whether the picture the engine holds has a line of small text, or no
    // line it can find at this scale. The lines found here are the ones
    // the recognition then reads when the picture is kept as it is.
    static bool hasSmallText(tesseract::TessBaseAPI& api)
    {
        const std::unique_ptr<tesseract::PageIterator> line(api.AnalyseLayout());
        if (!line)
            return true;
        constexpr auto level = tesseract::RIL_TEXTLINE;
        bool found = false;
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (line->Empty(level) || !line->BoundingBox(level, &left, &top, &right, &bottom))
                continue;
            if (std::min(right - left, bottom - top) < smallTextBelow)
                return true;
            found = true;
        } while (line->Next(level));
        return !found;
    }

    QList<TextObservation> lines(tesseract::TessBaseAPI& api, int width, int height) const
    {
        QList<TextObservation> found;
        std::unique_ptr<tesseract::ResultIterator> line(api.GetIterator());
        if (!line)
            return found;
        constexpr auto level = tesseract::RIL_TEXTLINE;
        do {
            if (line->Empty(level))
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!line->BoundingBox(level, &left, &top, &right, &bottom))
                continue;
            const QString text = textOf(line->GetUTF8Text(level));
            if (text.isEmpty())
                continue;
            const QRectF box(double(left) / width, double(height - bottom) / height, double(right - left) / width,
                             double(bottom - top) / height);
            if (box.height() < m_options.minimumTextHeight)
                continue;
            found.append({text, std::clamp(double(line->Confidence(level)) / 100.0, 0.0, 1.0), box});
        } while (line->Next(level));
        return found;
    }

    TesseractTextRecognizer& m_owner;
    TextRecognitionOptions m_options;
    std::atomic<bool> m_cancelled{false};
};

TesseractTextRecognizer::TesseractTextRecognizer(QString dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

TesseractTextRecognizer::~TesseractTextRecognizer() = default;

std::shared_ptr<TextRecognitionRequest> TesseractTextRecognizer::createRequest(const TextRecognitionOptions& options)
{
    return std::make_shared<Request>(*this, options);
}

void TesseractTextRecognizer::prepare(const TextRecognitionOptions& options)
{
    const bool correction = options.usesLanguageCorrection;
    {
        std::lock_guard lock(m_mutex);
        // An engine a request is making now is lent back idle once it has
        // read: a second one would load the same data beside it.
        if (idleEngine(correction) != m_idle.end() || m_preparing[correction] || m_making[correction] > 0)
            return;
        m_preparing[correction] = true;
    }
    // Made outside the lock: requests of the other setting, and those that
    // find an idle engine, go on meanwhile.
    std::unique_ptr<Engine> engine = make(correction, nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_preparing[correction] = false;
        if (engine && m_idle.size() < idleEngineLimit)
            m_idle.push_back(std::move(engine));
    }
    m_prepared.notify_all();
}

std::size_t TesseractTextRecognizer::idleEngines() const
{
    std::lock_guard lock(m_mutex);
    return m_idle.size();
}

bool TesseractTextRecognizer::isPreparing() const
{
    std::lock_guard lock(m_mutex);
    return m_preparing[0] || m_preparing[1];
}

bool TesseractTextRecognizer::isMakingForRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_making[0] > 0 || m_making[1] > 0;
}

std::vector<std::unique_ptr<TesseractTextRecognizer::Engine>>::iterator
TesseractTextRecognizer::idleEngine(bool languageCorrection)
{
    return std::find_if(m_idle.begin(), m_idle.end(),
                        [languageCorrection](const auto& engine) { return engine->languageCorrection == languageCorrection; });
}

std::unique_ptr<TesseractTextRecognizer::Engine> TesseractTextRecognizer::borrow(bool languageCorrection,
                                                                                 QString* error)
{
    {
        std::unique_lock lock(m_mutex);
        auto idle = m_idle.end();
        m_prepared.wait(lock, [&] {
            idle = idleEngine(languageCorrection);
            return idle != m_idle.end() || !m_preparing[languageCorrection];
        });
        if (idle != m_idle.end()) {
            std::unique_ptr<Engine> engine = std::move(*idle);
            m_idle.erase(idle);
            return engine;
        }
        ++m_making[languageCorrection];
    }
    std::unique_ptr<Engine> engine = make(languageCorrection, error);
    {
        std::lock_guard lock(m_mutex);
        --m_making[languageCorrection];
    }
    return engine;
}

std::unique_ptr<TesseractTextRecognizer::Engine> TesseractTextRecognizer::make(bool languageCorrection,
                                                                               QString* error) const
{
    auto engine = std::make_unique<Engine>();
    engine->languageCorrection = languageCorrection;
    engine->api = std::make_unique<tesseract::TessBaseAPI>();
    // The word lists are read at start-up only, so each setting has engines
    // of its own.
    const std::vector<std::string> names{"load_system_dawg", "load_freq_dawg"};
    const std::string load = languageCorrection ? "1" : "0";
    const std::vector<std::string> values{load, load};
    const QByteArray folder = m_dataFolder.toLocal8Bit();
    if (engine->api->Init(m_dataFolder.isEmpty() ? nullptr : folder.constData(), "eng", tesseract::OEM_LSTM_ONLY,
                          nullptr, 0, &names, &values, false)
        != 0) {
        if (error)
            *error = QStringLiteral("The English text recognition data could not be loaded.");
        return nullptr;
    }
    return engine;
}

void TesseractTextRecognizer::giveBack(std::unique_ptr<Engine> engine)
{
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < idleEngineLimit)
        m_idle.push_back(std::move(engine));
}

} // namespace pierlane
