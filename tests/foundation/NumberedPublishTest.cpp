/*
 * Checks how a file gets a free name without replacing another: the wanted name is tried first,
 * then the same name with 1, 2 and so on before its extension. publish() hands each candidate to a
 * linker and, after a -1, reads errno: EEXIST leads to the next number, while the other errors
 * tried here end the search. The first test checks the names alone, the next two use fake linkers
 * that only set errno, and the last links real files.
 */
#include "foundation/NumberedPublish.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace pierlane;

TEST(NumberedPublish, CandidatesNumberTheStemAndKeepTheExtension)
{
    struct Case {
        const char* preferred;
        int number;
        const char* expected;
    };
    // The number goes before the last dot of the file name, so my.photo.tiff with 2 becomes
    // my.photo.2.tiff. A dot that starts the name or lies in a folder's name marks no extension:
    // .hidden and /out.d/name get the number at their end.
    const Case cases[] = {
        {"/out/photo-converted.png", 0, "/out/photo-converted.png"},
        {"/out/photo-converted.png", 1, "/out/photo-converted.1.png"},
        {"/out/photo-converted.png", 9'999, "/out/photo-converted.9999.png"},
        {"/out/my.photo.tiff", 2, "/out/my.photo.2.tiff"},
        {"/out/README", 3, "/out/README.3"},
        {"/out/.hidden", 1, "/out/.hidden.1"},
        {"/out.d/name", 1, "/out.d/name.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberedPublish::numberedCandidate(QString::fromLatin1(c.preferred), c.number),
                  QString::fromLatin1(c.expected))
            << c.preferred << " " << c.number;
}

TEST(NumberedPublish, TheFirstNameTheLinkerTakesIsUsedAndOtherFailuresStopAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString preferred = folder.filePath(QStringLiteral("copy.png"));
    struct Case {
        const char* name;
        // errno of each attempt in turn; 0 takes the name.
        std::vector<int> answers;
        NumberedPublish::Outcome::Status status;
        const char* path;
        int error;
        size_t attempts;
    };
    const Case cases[] = {
        {"free", {0}, NumberedPublish::Outcome::Status::published, "copy.png", 0, 1},
        {"taken twice", {EEXIST, EEXIST, 0}, NumberedPublish::Outcome::Status::published, "copy.2.png", 0, 3},
        {"refused", {EACCES}, NumberedPublish::Outcome::Status::failed, "", EACCES, 1},
        {"taken, then refused", {EEXIST, EXDEV}, NumberedPublish::Outcome::Status::failed, "", EXDEV, 2},
    };
    for (const Case& c : cases) {
        std::vector<QString> tried;
        const auto linker = [&](const QString&, const QString& target) {
            // The count of names tried so far picks the answer, so this must come before the
            // push_back. One attempt more than the case lists makes at() throw, which fails the
            // test.
            const int answer = c.answers.at(tried.size());
            tried.push_back(target);
            // Set after the push_back, whose allocation may change errno.
            errno = answer;
            return answer == 0 ? 0 : -1;
        };
        const NumberedPublish::Outcome outcome = NumberedPublish::publish(QStringLiteral("/unused"), preferred, linker);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        // An empty path in the table means a null QString; filePath() would turn it into the
        // folder's own path.
        EXPECT_EQ(outcome.path, *c.path ? folder.filePath(QString::fromLatin1(c.path)) : QString()) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.name;
        EXPECT_EQ(tried.size(), c.attempts) << c.name;
    }
}

TEST(NumberedPublish, TenThousandTakenNamesFailAndAGivenUpPublicationTriesNone)
{
    int attempts = 0;
    const auto taken = [&attempts](const QString&, const QString&) {
        ++attempts;
        errno = EEXIST;
        return -1;
    };
    const NumberedPublish::Outcome full = NumberedPublish::publish(QStringLiteral("/a"), QStringLiteral("/b.png"), taken);
    EXPECT_EQ(full.status, NumberedPublish::Outcome::Status::failed);
    EXPECT_EQ(full.error, EEXIST);
    // The numbers 0 to 9999 make 10,000 attempts.
    EXPECT_EQ(attempts, 10'000);

    attempts = 0;
    const NumberedPublish::Outcome given = NumberedPublish::publish(QStringLiteral("/a"), QStringLiteral("/b.png"), taken,
                                                                    [] { return true; });
    EXPECT_EQ(given.status, NumberedPublish::Outcome::Status::cancelled);
    EXPECT_EQ(attempts, 0);
}

TEST(NumberedPublish, AHardLinkNeverReplacesAndLeavesBothNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral(".temporary"));
    const QString preferred = folder.filePath(QStringLiteral("copy.png"));
    // Both names exist beforehand, so the first link meets EEXIST and the file lands at
    // copy.1.png. The differing contents would show a replaced copy.png.
    for (const QString& name : {source, preferred}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name == source ? "new" : "old");
    }
    const NumberedPublish::Outcome outcome = NumberedPublish::publish(source, preferred);
    ASSERT_EQ(outcome.status, NumberedPublish::Outcome::Status::published);
    EXPECT_EQ(outcome.path, folder.filePath(QStringLiteral("copy.1.png")));
    QFile old(preferred);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_TRUE(QFile::exists(source));
}
