#pragma once

// Text recognition with Tesseract's LSTM engine and its English data
// (tesseract-ocr-eng). Loading the data takes a good part of a second, so
// engines are kept once made and lent to one request at a time; a request
// that finds none idle makes its own. Tesseract's line confidence (0...100)
// is reported as a fraction, so 45 becomes 0.45.
//
// The levels: `fast` reads the picture as given; `accurate` doubles a
// picture whose longer side is below 1600 pixels when a line found in it
// is small (under 28 pixels across, or none is found), since Tesseract
// reads small letters best at twice their size; larger text it reads as
// well, and sooner, as given.
// Language correction off loads no word lists, so a line is read from its
// letters alone.
//
// prepare() makes an engine for its setting and keeps it idle, unless one is
// idle already or is being made; a request that comes while that engine is
// being made waits for it rather than loading the data a second time, and a
// prepare() that comes while a request makes its own engine makes none.

#include "platform/TextRecognizer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace pierlane {

class TesseractTextRecognizer : public TextRecognizer {
public:
    // `dataFolder`: where the trained data lies; empty: Tesseract's own
    // default (TESSDATA_PREFIX, else the folder it was built with).
    explicit TesseractTextRecognizer(QString dataFolder = {});
    ~TesseractTextRecognizer() override;

    std::shared_ptr<TextRecognitionRequest> createRequest(const TextRecognitionOptions& options) override;
    void prepare(const TextRecognitionOptions& options) override;

    // For checks: how many engines are idle, whether prepare() is making
    // one now, and whether a request is making one of its own now.
    std::size_t idleEngines() const;
    bool isPreparing() const;
    bool isMakingForRequest() const;

private:
    class Request;
    friend class Request;

    struct Engine {
        std::unique_ptr<tesseract::TessBaseAPI> api;
        bool languageCorrection = true;
    };

    // An idle engine for the setting (once one being prepared is made), or
    // a newly made one; none when the data cannot be loaded (`error` then
    // says why).
    std::unique_ptr<Engine> borrow(bool languageCorrection, QString* error);
    void giveBack(std::unique_ptr<Engine> engine);
    std::unique_ptr<Engine> make(bool languageCorrection, QString* error) const;
    // An idle engine for the setting; call with m_mutex held.
    std::vector<std::unique_ptr<Engine>>::iterator idleEngine(bool languageCorrection);

    QString m_dataFolder;
    mutable std::mutex m_mutex;
    std::condition_variable m_prepared;
    std::vector<std::unique_ptr<Engine>> m_idle;
    // Per setting (index: language correction), whether prepare() is
    // making an engine now.
    bool m_preparing[2] = {false, false};
    // Per setting, how many requests are making an engine of their own now.
    int m_making[2] = {0, 0};
};

} // namespace pierlane
