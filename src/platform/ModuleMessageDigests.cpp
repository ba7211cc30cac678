/*
 * Picks the source of a SHA-256 digest at each call: the module's backend when m_digests yields
 * one, otherwise m_fallback.
 */
#include "platform/ModuleMessageDigests.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleMessageDigests::ModuleMessageDigests(QStringList folders)
    : m_digests(QString::fromLatin1(MessageDigestsModule::fileName), MessageDigestsModule::digestsSymbol,
                std::move(folders))
{
}

ModuleMessageDigests::~ModuleMessageDigests() = default;

std::unique_ptr<MessageDigest> ModuleMessageDigests::createSha256()
{
    if (MessageDigests* digests = m_digests.get())
        return digests->createSha256();
    // A plain member that needs no module, so a failed load isn't reported to the caller here.
    return m_fallback.createSha256();
}

bool ModuleMessageDigests::isLoaded() const
{
    return m_digests.isLoaded();
}

} // namespace pierlane
