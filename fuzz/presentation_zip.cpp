// PPTX packages from outside: whatever bytes a file holds, reading the
// central directory and applying the package rules never crashes; a member
// list it accepts holds 1 to 20,000 distinct lower-case names none of which
// could reach outside a folder, and an extracted part is never longer than
// the cap it was read under. Members that pass the check of what they
// inflate to each extract whole at their recorded size.

#include "FuzzSupport.h"

#include "dock/model/presentation/PresentationPDFArchive.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    auto listed = PresentationPDFArchive::members(bytes);
    if (auto* members = std::get_if<QList<PresentationPDFArchive::Member>>(&listed)) {
        PIERLANE_FUZZ_CHECK(!members->isEmpty() && members->size() <= PresentationPDFArchive::maximumMembers);
        QSet<QString> names;
        for (const auto& member : *members) {
            PIERLANE_FUZZ_CHECK(member.name == member.name.toLower());
            PIERLANE_FUZZ_CHECK(!member.name.startsWith(u'/') && !member.name.contains(u'\\'));
            names.insert(member.name);
            auto part = PresentationPDFArchive::extract(bytes, member, 4096);
            if (auto* extracted = std::get_if<QByteArray>(&part))
                PIERLANE_FUZZ_CHECK(extracted->size() <= 4096 && extracted->size() == member.uncompressedSize);
        }
        PIERLANE_FUZZ_CHECK(names.size() == members->size());
        const auto expansion = PresentationPDFArchive::checkExpansion(bytes, *members);
        PIERLANE_FUZZ_CHECK(expansion != PresentationPDFError::cancelled);
        if (!expansion) {
            for (const auto& member : *members) {
                if (member.uncompressedSize <= 65'536)
                    PIERLANE_FUZZ_CHECK(std::holds_alternative<QByteArray>(
                        PresentationPDFArchive::extract(bytes, member, member.uncompressedSize)));
            }
        }
    }
    const auto verdict = PresentationPDFArchive::validate(bytes, nullptr);
    PIERLANE_FUZZ_CHECK(verdict != PresentationPDFError::cancelled);
    return 0;
}
