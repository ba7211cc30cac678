/*
 * Checks that the OpenSSL and the Qt implementation of SHA-256 both give the known digests,
 * however a message is cut up. The vectors pair messages with expected hex digests, and digestOf
 * creates a digest from a backend, feeds it the pieces and returns the result as hex. Two further
 * tests drive the OpenSSL digest directly, with empty pieces and with two digests open at once.
 */
#include "platform/QtMessageDigests.h"
#include "platform/linux/OpenSslMessageDigests.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

struct Vector {
    const char* name;
    QByteArray message;
    const char* digest;
};

// The FIPS 180-4 examples and the long messages of its test suite.
QList<Vector> vectors()
{
    // The buffer starts uninitialized, so the loop has to fill every byte. Its 196,625 bytes make
    // three pieces of 65,536 and a rest of 17. The values repeat every 251 bytes, which does not
    // line up with 64-byte blocks, so blocks swapped or fed twice would change the digest.
    QByteArray pattern(65'536 * 3 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < pattern.size(); ++i)
        pattern[i] = char((i * 7 + 3) % 251);
    return {
        {"empty", QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", QByteArray(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"64 KiB of x", QByteArray(65'536, 'x'), "1f8745f0d2d1387ec1af2211a3cf417b2e9e885e853472649c1d979d0e9370e3"},
        {"three steps and a bit", pattern, "c25a5579ff52dc38ec8432a2b51ce89f026cb77ccd038ceb048bffb1b45e7011"},
    };
}

// Feeds `message` in pieces of `piece` bytes (0: all at once).
QByteArray digestOf(MessageDigests& digests, const QByteArray& message, qsizetype piece)
{
    const std::unique_ptr<MessageDigest> digest = digests.createSha256();
    // An empty result equals none of the expected digests, so a digest that could not be created
    // shows as a failed comparison.
    if (!digest)
        return {};
    if (piece == 0) {
        digest->addData(message.constData(), message.size());
    } else {
        // The last piece is cut to what is left: 56 bytes in pieces of 55 go in as 55 and 1. For
        // an empty message the loop adds nothing at all, whereas a piece size of 0 makes one call
        // with size 0.
        for (qsizetype at = 0; at < message.size(); at += piece)
            digest->addData(message.constData() + at, std::min(piece, message.size() - at));
    }
    return digest->result().toHex();
}

} // namespace

TEST(MessageDigests, OpenSslAndQtGiveTheKnownSha256InAnyPieces)
{
    OpenSslMessageDigests openSsl;
    QtMessageDigests qt;
    struct Backend {
        const char* name;
        MessageDigests* digests;
    };
    // Pieces that split blocks (64 bytes) and the padding in every way.
    const qsizetype pieces[] = {0, 1, 55, 63, 64, 65, 4'096, 65'536};
    for (const Backend backend : {Backend{"OpenSSL", &openSsl}, Backend{"Qt", &qt}}) {
        for (const Vector& vector : vectors()) {
            for (qsizetype piece : pieces) {
                // Leaves out byte-by-byte feeding for the longest messages, where it would take up
                // to a million calls. The 65,536-byte message still goes through it.
                if (piece == 1 && vector.message.size() > 100'000)
                    continue;
                EXPECT_EQ(digestOf(*backend.digests, vector.message, piece), QByteArray(vector.digest))
                    << backend.name << " " << vector.name << " in pieces of " << piece;
            }
        }
    }
}

TEST(MessageDigests, EmptyPiecesAddNothing)
{
    OpenSslMessageDigests openSsl;
    const std::unique_ptr<MessageDigest> digest = openSsl.createSha256();
    ASSERT_TRUE(digest);
    // The size alone decides what is added: a null pointer with size 0 is accepted, and the "c"
    // passed with size 0 must not count, so the message is "abc".
    digest->addData(nullptr, 0);
    digest->addData("ab", 2);
    digest->addData("c", 0);
    digest->addData("c", 1);
    EXPECT_EQ(digest->result().toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(MessageDigests, EachDigestIsIndependent)
{
    OpenSslMessageDigests openSsl;
    const std::unique_ptr<MessageDigest> first = openSsl.createSha256();
    const std::unique_ptr<MessageDigest> second = openSsl.createSha256();
    ASSERT_TRUE(first && second);
    first->addData("abc", 3);
    // The second digest is finished while the first already holds data, so state shared between
    // them would spoil at least one of the two results.
    EXPECT_EQ(second->result().toHex(), QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(first->result().toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}
