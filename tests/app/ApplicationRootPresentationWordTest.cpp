// The application root owns the one queue that turns a presentation's slide
// text into a Word outline; it works in the system's temporary folder, here
// one of the test's own.

#include "app/ApplicationRoot.h"
#include "app/support/TestApplication.h"
#include "tools/presentations/PresentationTestFiles.h"
#include "tools/presentations/PresentationWordService.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

// Runs a one-slide presentation through the root's Word outline service and checks where the
// result lands and what stays behind. The test builds the package in memory, writes it to disk,
// occupies the wanted output name, then waits in a local event loop for the service's callback.
// The temporary folder is redirected through TMPDIR before the application is built, so its
// contents can be inspected at the end.
TEST(ApplicationRootPresentationWordTest, TheRootsServicePublishesAnOutlineBesideTheChosenName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("tmp")));
    const QByteArray previousTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder.filePath(QStringLiteral("tmp"))));
    TestApplication application;

    test::ZipArchive deck = test::minimalPackage(test::presentationContentTypes());
    // The slide list names its one slide by rId2. The relationship part added below resolves rId2
    // to slides/slide1.xml, so the ids and the target must stay in step with the member names.
    deck.members[1].data
        = "<p:presentation><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst></p:presentation>";
    deck.members.append(test::ZipMember{
        "ppt/_rels/presentation.xml.rels",
        "<Relationships><Relationship Id=\"rId2\" Type=\"x/slide\" Target=\"slides/slide1.xml\"/></Relationships>"});
    deck.members.append(test::ZipMember{"ppt/slides/slide1.xml",
                                        test::slidePartXml("<a:p><a:r><a:t>Hello</a:t></a:r></a:p>")});
    QFile source(folder.filePath(QStringLiteral("deck.pptx")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(deck.bytes());
    source.close();
    // An empty file already holds the requested name, so the service has to pick another:
    // Deck.docx is taken and Deck.1.docx is expected.
    QFile taken(folder.filePath(QStringLiteral("Deck.docx")));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    std::optional<PresentationWordOutcome> outcome;
    QEventLoop loop;
    application.root().presentationWord().convert(QUrl::fromLocalFile(source.fileName()),
                                                  QUrl::fromLocalFile(taken.fileName()),
                                                  [&](PresentationWordOutcome result) {
                                                      outcome = std::move(result);
                                                      loop.quit();
                                                  });
    // Limits the wait to 30 seconds. If the timer fires first, outcome is still empty and the
    // has_value check fails the test instead of letting it hang.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    loop.exec();
    qputenv("TMPDIR", previousTemporary);

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, PresentationWordOutcome(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Deck.1.docx")))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Deck.1.docx"))));
    const QDir temporary(folder.filePath(QStringLiteral("tmp")));
    // Hidden entries count too, so a leftover work file of any name fails the test.
    EXPECT_EQ(temporary.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}
