// Legacy presentations from outside: whatever bytes a file holds, reading
// its compound file container, its streams and its record tree never
// crashes or runs away; a stream read is exactly as long as its entry says
// and never beyond the reader's ceilings.

#include "FuzzSupport.h"

#include "tools/presentations/PresentationPDFCompound.h"
#include "tools/presentations/PresentationPDFValidation.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    auto read = PresentationPDFCompound::read(bytes);
    if (auto* compound = std::get_if<PresentationPDFCompound>(&read)) {
        PIERLANE_FUZZ_CHECK(compound->sectorSize() == 512 || compound->sectorSize() == 4096);
        PIERLANE_FUZZ_CHECK(!compound->entries().isEmpty() && compound->entries().first().kind == 5);
        for (const auto& entry : compound->entries()) {
            auto stream = compound->stream(entry.name);
            if (auto* streamed = std::get_if<QByteArray>(&stream)) {
                PIERLANE_FUZZ_CHECK(entry.kind == 2 && streamed->size() == entry.size);
                PIERLANE_FUZZ_CHECK(streamed->size() <= 67'108'864);
            }
        }
    }
    const auto verdict = PresentationPDFValidation::validate(bytes, QStringLiteral("ppt"), nullptr);
    PIERLANE_FUZZ_CHECK(verdict != PresentationPDFError::cancelled);
    return 0;
}
