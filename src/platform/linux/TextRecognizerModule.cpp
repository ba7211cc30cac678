// The entry of the text recognition module: the application loads it the
// first time text is to be read (ModuleTextRecognizer), so that Tesseract
// and its data are mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/TesseractTextRecognizer.h"

extern "C" Q_DECL_EXPORT pierlane::TextRecognizer* pierlane_create_text_recognizer()
{
    return new pierlane::TesseractTextRecognizer();
}
