/*
 * Checks Ed25519 signatures through the verifier that m_verifier yields, using the same module
 * file as ModuleMessageDigests but a different factory symbol.
 */
#include "platform/ModuleSignatureVerifier.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleSignatureVerifier::ModuleSignatureVerifier(QStringList folders)
    : m_verifier(QString::fromLatin1(MessageDigestsModule::fileName), MessageDigestsModule::signatureVerifierSymbol,
                 std::move(folders))
{
}

ModuleSignatureVerifier::~ModuleSignatureVerifier() = default;

bool ModuleSignatureVerifier::verifyEd25519(const QByteArray& publicKey, const QByteArray& message,
                                            const QByteArray& signature) const
{
    const SignatureVerifier* verifier = m_verifier.get();
    // False means either no verifier or a rejected signature; the && also keeps a null pointer
    // from being called.
    return verifier && verifier->verifyEd25519(publicKey, message, signature);
}

bool ModuleSignatureVerifier::isLoaded() const
{
    return m_verifier.isLoaded();
}

} // namespace pierlane
