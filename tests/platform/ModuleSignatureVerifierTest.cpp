/*
 * Checks Ed25519 verification through a module loaded on the first check, using a published test
 * vector. Without the module the verifier answers false even for a genuine signature, so a missing
 * module can never pass for a successful check.
 */
#include "platform/ModuleSignatureVerifier.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(ModuleSignatureVerifier, LoadsTheModuleOnTheFirstCheckAndRefusesEverySignatureWithoutIt)
{
    // RFC 8032, section 7.1, test 2.
    const QByteArray key = QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const QByteArray message = QByteArray::fromHex("72");
    const QByteArray signature = QByteArray::fromHex(
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    QTemporaryDir empty;
    struct Case {
        const char* name;
        QString folder;
        bool loaded;
    };
    const Case cases[] = {
        {"module built", QFileInfo(testsupport::buildPath("pierlane_message_digests")).absolutePath(), true},
        {"no module", empty.path(), false},
    };
    for (const Case& c : cases) {
        ModuleSignatureVerifier verifier({c.folder});
        EXPECT_FALSE(verifier.isLoaded()) << c.name;
        // The expected answer equals c.loaded, as the genuine signature is accepted exactly when
        // the module is there.
        EXPECT_EQ(verifier.verifyEd25519(key, message, signature), c.loaded) << c.name;
        // 73 differs from the signed 72 in a single bit, which is enough for a refusal in both
        // cases.
        EXPECT_FALSE(verifier.verifyEd25519(key, QByteArray::fromHex("73"), signature)) << c.name;
        EXPECT_EQ(verifier.isLoaded(), c.loaded) << c.name;
    }
}
