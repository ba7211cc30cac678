// The link preview fetch: the resolver mode (its address rules, and the real
// executable run as a child), the transfer's handling of what curl reports
// (through a small stand-in curl that records its arguments), and whole
// fetches with the real curl from an HTTPS server on loopback that this test
// starts. Loopback is not public, so those fetches take a stand-in resolver
// that answers a public address and extra curl arguments that send the
// connection to the server's port and trust its certificate; the test says
// so where it does it.
#include "clipboard/ClipboardManagerLinkPreview.h"

#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace pierlane;
using Status = ClipboardManagerPreviewStatus;

namespace {

// Creates or replaces an owner-only executable and returns its path. Tests call it again with the
// same name to change a script's behaviour, so the old content must be truncated. Closing flushes
// the text to disk before a child process can start the script.
QString writeExecutable(const QString& folder, const QString& name, const QByteArray& text)
{
    const QString path = folder + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A file that cannot be opened reads as an empty string, so a script that never ran shows up as a
// mismatch in the comparison and not as a separate error.
QString previewFileText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A resolver child that prints `output` as it is and records its arguments.
QString writePreviewResolver(const QString& folder, const QByteArray& output)
{
    // The output sits in a file of its own and not inside the script, so bytes such as quotes or
    // invalid UTF-8 reach the parent without any shell quoting.
    QFile data(folder + QStringLiteral("/resolver-output"));
    EXPECT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
    data.write(output);
    data.close();
    // The script finds its files through its own path, so it works from any current directory. It
    // writes one argument per line and replaces the record on each run; the presence of
    // resolver-arguments therefore shows that the resolver was started.
    return writeExecutable(folder, QStringLiteral("resolver"),
                           QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/resolver-arguments\"\n"
                                             "cat \"$(dirname \"$0\")/resolver-output\"\n"));
}

// Stands in for curl: records its arguments, then prints the body and the
// status line of curl-response.json the way curl's --write-out does.
const QByteArray previewFakeCurl = R"(#!/usr/bin/python3
import json, os, sys
here = os.path.dirname(os.path.abspath(__file__))
arguments = sys.argv[1:]
with open(os.path.join(here, "curl-arguments.json"), "w") as f:
    json.dump(arguments, f)
with open(os.path.join(here, "curl-response.json")) as f:
    spec = json.load(f)
body = spec["body"].encode("utf-8")
body += b"x" * max(0, spec.get("size", 0) - len(body))
status = arguments[arguments.index("--write-out") + 1]
status = status.replace("%{http_code}", spec["code"]).replace("%{content_type}", spec["type"])
sys.stdout.buffer.write(body + status.encode("utf-8"))
sys.exit(spec.get("exit", 0))
)";

// Sets what the fake curl answers from its next run on. `size` is a minimum length in bytes: a
// 16-byte title with size 262144 is padded with 262128 letters x, while size 0 leaves the body as
// it is. The exit status takes effect after body and status line are printed, so a failing run
// still delivers output.
void writeFakeResponse(const QString& folder, const QString& body, int size, const QString& code, const QString& type,
                       int exitStatus = 0)
{
    QFile file(folder + QStringLiteral("/curl-response.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("body"), body},
                                         {QStringLiteral("size"), size},
                                         {QStringLiteral("code"), code},
                                         {QStringLiteral("type"), type},
                                         {QStringLiteral("exit"), exitStatus}})
                   .toJson());
}

// Reads the arguments of the latest run, since each run of the fake curl overwrites the record.
// The list is empty if curl has not run, which makes value(33) an empty string.
QStringList recordedCurlArguments(const QString& folder)
{
    QFile file(folder + QStringLiteral("/curl-arguments.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QJsonValue value : QJsonDocument::fromJson(file.readAll()).array())
        arguments.append(value.toString());
    return arguments;
}

// The arguments curl must get for a page or image transfer of `url`.
QStringList expectedCurlArguments(const QString& url, const QString& host, const QString& pinned, int limit,
                                  const QString& accept, const QString& writeOut)
{
    // The order matters as much as the content: curl honours -q, which skips its configuration
    // file, only as the first argument. A header name with nothing after the colon removes that
    // header. --resolve ties the host on port 443 to the address that was checked, so curl does no
    // lookup of its own that could answer differently. The list has 36 entries, with the
    // --write-out value at index 33.
    return {QStringLiteral("-q"),
            QStringLiteral("--silent"),
            QStringLiteral("--fail"),
            QStringLiteral("--globoff"),
            QStringLiteral("--proto"),
            QStringLiteral("=https"),
            QStringLiteral("--proto-redir"),
            QStringLiteral("=https"),
            QStringLiteral("--proxy"),
            QString(),
            QStringLiteral("--noproxy"),
            QStringLiteral("*"),
            QStringLiteral("--connect-timeout"),
            QStringLiteral("3"),
            QStringLiteral("--max-time"),
            QStringLiteral("6"),
            QStringLiteral("--max-filesize"),
            QString::number(limit),
            QStringLiteral("--resolve"),
            host + QStringLiteral(":443:") + pinned,
            QStringLiteral("--header"),
            accept,
            QStringLiteral("--header"),
            QStringLiteral("Cookie:"),
            QStringLiteral("--header"),
            QStringLiteral("Authorization:"),
            QStringLiteral("--header"),
            QStringLiteral("Referer:"),
            QStringLiteral("--header"),
            QStringLiteral("Accept-Encoding: identity"),
            QStringLiteral("--user-agent"),
            QStringLiteral("PierLane-LinkPreview/1"),
            QStringLiteral("--write-out"),
            writeOut,
            QStringLiteral("--url"),
            url};
}

// Addresses 1.0.0.1, 1.0.0.2, ...: `count` distinct public addresses.
QStringList publicAddresses(int count)
{
    // The number becomes the last octet, so the results are valid addresses only up to a count of
    // 255; the tests need at most 33.
    QStringList addresses;
    for (int i = 1; i <= count; ++i)
        addresses.append(QStringLiteral("1.0.0.%1").arg(i));
    return addresses;
}

// Decodes the image and answers a PNG at most 64 pixels on its longest side,
// remembering the input limit it was given.
struct RecordingThumbnailer {
    // Shared because the thumbnailer is copied into the environment: a call on the copy stores
    // into the same counter that the test reads through its own object. It is atomic because a
    // fetch may run on a worker thread.
    std::shared_ptr<std::atomic<int>> inputLimit = std::make_shared<std::atomic<int>>(0);

    // Returns nothing for data that does not decode or exceeds the limit, which is how a fetch
    // learns that an image is unusable. The limit is stored first, so it is recorded for refused
    // images too.
    std::optional<QByteArray> operator()(const QByteArray& data, int limit) const
    {
        inputLimit->store(limit);
        const QImage image = QImage::fromData(data);
        if (image.isNull() || data.size() > limit)
            return std::nullopt;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Keeps the proportions with 64 as the longer side, so an image of 120 by 80 becomes 64 by
        // 42. A smaller image is enlarged in the same way.
        image.scaled(64, 64, Qt::KeepAspectRatio).save(&buffer, "PNG");
        return png;
    }
};

} // namespace

// Calls resolve directly with a lookup written as a lambda, so no child process and no network
// take part. An answer counts as a whole: one address that is not public empties the result, and
// the public ones beside it are not kept.
TEST(ClipboardManagerLinkPreviewTest, resolverKeepsOnlyWhollyPublicAnswers)
{
    struct Case {
        const char* name;
        QString host;
        // No value means that the lookup failed, an empty list that it succeeded without
        // addresses. Both must lead to an empty result.
        std::optional<QStringList> answer;
        QStringList expected;
        // False for hosts that must be turned down by name alone. Their rows still offer a public
        // answer, so a lookup made by mistake would show in both the addresses and the recorded
        // hosts.
        bool looksUp;
    };
    // 33 answers but only 32 different ones. Together with the row of 33 distinct addresses this
    // shows that the limit of 32 is applied after duplicates are dropped.
    QStringList repeated = publicAddresses(32);
    repeated.append(QStringLiteral("1.0.0.1"));
    const std::vector<Case> cases = {
        {"public addresses in order", QStringLiteral("example.com"),
         QStringList{QStringLiteral("93.184.216.34"), QStringLiteral("2606:2800:220:1::1")},
         {QStringLiteral("93.184.216.34"), QStringLiteral("2606:2800:220:1::1")}, true},
        {"a repeated address once", QStringLiteral("example.com"),
         QStringList{QStringLiteral("93.184.216.34"), QStringLiteral("93.184.216.34")}, {QStringLiteral("93.184.216.34")},
         true},
        {"one private among public", QStringLiteral("example.com"),
         QStringList{QStringLiteral("93.184.216.34"), QStringLiteral("10.0.0.1")}, {}, true},
        {"a link-local address with its scope", QStringLiteral("example.com"),
         QStringList{QStringLiteral("2606:4700::1"), QStringLiteral("fe80::1%eth0")}, {}, true},
        {"a mapped loopback address", QStringLiteral("example.com"), QStringList{QStringLiteral("::ffff:127.0.0.1")}, {},
         true},
        {"32 addresses", QStringLiteral("example.com"), publicAddresses(32), publicAddresses(32), true},
        {"33 addresses", QStringLiteral("example.com"), publicAddresses(33), {}, true},
        {"33 answers, 32 distinct", QStringLiteral("example.com"), repeated, publicAddresses(32), true},
        {"a resolver error", QStringLiteral("example.com"), std::nullopt, {}, true},
        {"an empty answer", QStringLiteral("example.com"), QStringList{}, {}, true},
        {"localhost is not looked up", QStringLiteral("localhost"), QStringList{QStringLiteral("93.184.216.34")}, {},
         false},
        {"an address literal is not looked up", QStringLiteral("127.0.0.1"),
         QStringList{QStringLiteral("93.184.216.34")}, {}, false},
        {"a private domain is not looked up", QStringLiteral("nas.lan"), QStringList{QStringLiteral("93.184.216.34")},
         {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records each host the lookup is called with, so the check below catches a missing call,
        // a second call and a changed host name alike.
        QStringList asked;
        const QStringList addresses = ClipboardManagerPreviewFetcher::resolve(c.host, [&](const QString& host) {
            asked.append(host);
            return c.answer;
        });
        EXPECT_EQ(addresses, c.expected);
        EXPECT_EQ(asked, c.looksUp ? QStringList{c.host} : QStringList{});
    }
}

TEST(ClipboardManagerLinkPreviewTest, systemLookupReadsTheSystemResolver)
{
    const std::optional<QStringList> loopback = ClipboardManagerPreviewFetcher::systemLookup(QStringLiteral("localhost"));
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(loopback.has_value());
    // Which loopback family localhost maps to depends on the machine's configuration, so either
    // form is accepted. The message lists what was found.
    EXPECT_TRUE(loopback->contains(QStringLiteral("127.0.0.1")) || loopback->contains(QStringLiteral("::1")))
        << loopback->join(u' ').toStdString();
    // A literal comes back in numeric form without a lookup.
    EXPECT_EQ(ClipboardManagerPreviewFetcher::systemLookup(QStringLiteral("2606:4700:0::1")),
              QStringList{QStringLiteral("2606:4700::1")});
    // An empty host is reported as a failed lookup and not as an empty list of addresses.
    EXPECT_EQ(ClipboardManagerPreviewFetcher::systemLookup(QString()), std::nullopt);
}

TEST(ClipboardManagerLinkPreviewTest, theExecutableRunsTheResolverModeAsAChild)
{
    // Uses the built program itself, so this covers the command-line mode as well as the address
    // rules behind it. The hosts are names and literals that lead to loopback, link-local or
    // local-network destinations, plus a name with a capital letter. The transfer passes its
    // resolver the host in lower case.
    const QString executable = testsupport::buildPath("pierlane");
    const QStringList hosts = {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
                               QStringLiteral("169.254.169.254"), QStringLiteral("printer.local"),
                               QStringLiteral("Example.com")};
    for (const QString& host : hosts) {
        SCOPED_TRACE(host.toStdString());
        UtilityProcessCancellation token;
        UtilityProcess::Options options;
        options.timeout = 10;
        // The same output limit that the fetcher publishes for its resolver.
        options.outputLimit = ClipboardManagerPreviewFetcher::resolverOutputLimit;
        const UtilityProcessResult result = UtilityProcess::run(
            executable, {QStringLiteral("--clipboard-manager-resolve"), host}, options, token);
        // The mode runs (status 0, not the "not available" status 2) and
        // prints nothing for a host that may not be contacted.
        EXPECT_EQ(result.outcome, UtilityProcessOutcome::exited);
        // A refused host is not an error of the mode: the exit status stays 0 and the empty output
        // alone carries the refusal. Checking the status keeps a program that failed to run the
        // mode from passing as a refusal.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, QString());
    }
}

// Runs request and fetch against two scripts in a temporary folder: a resolver that prints
// prepared bytes and a curl that prints a prepared response. The scripts leave their arguments in
// the same folder, where the tests read them. SetUp writes no response, so a test must call
// writeFakeResponse before the first transfer that reaches curl.
class ClipboardManagerLinkPreviewFakeCurlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_TRUE(m_folder.isValid());
        m_environment.curl = writeExecutable(m_folder.path(), QStringLiteral("curl"), previewFakeCurl);
        // The default answer is a single public address, enough to let a transfer go on to curl.
        // Tests that need another answer write the resolver again.
        m_environment.executable = writePreviewResolver(m_folder.path(), "93.184.216.34");
    }

    QString folder() const { return m_folder.path(); }

    // Makes one page transfer with the environment as it is at the time of the call, so changes to
    // m_environment between calls take effect. The token is new each time and is not cancelled
    // here.
    ClipboardManagerPreviewTransfer page(const QString& link = QStringLiteral("https://preview.example.com/story"))
    {
        UtilityProcessCancellation token;
        return ClipboardManagerPreviewFetcher::request(QUrl(link), ClipboardManagerPreviewFetcher::pageLimit,
                                                       ClipboardManagerPreviewFetcher::pageTypes(), token,
                                                       m_environment);
    }

    // A new folder for each test, removed with the fixture, so no recorded arguments carry over
    // from one test to the next.
    QTemporaryDir m_folder;
    ClipboardManagerPreviewFetcher::Environment m_environment;
};

TEST_F(ClipboardManagerLinkPreviewFakeCurlTest, curlGetsExactlyTheFixedArgumentsPinnedToTheFirstAddress)
{
    struct Case {
        const char* name;
        QByteArray resolverOutput;
        // The address as it must appear in the --resolve argument, where an IPv6 address is
        // written in brackets because it contains colons itself.
        QString pinned;
    };
    // The first usable line decides the pinned address, whichever family it belongs to. The last
    // row has a different final number, so it cannot pass on the result of an earlier row.
    const std::vector<Case> cases = {
        {"IPv4 first", "93.184.216.34\n2606:4700::1", QStringLiteral("93.184.216.34")},
        {"IPv6 first, in brackets", "2606:4700::1\n93.184.216.34", QStringLiteral("[2606:4700::1]")},
        {"empty lines dropped", "\n\n93.184.216.35\n\n", QStringLiteral("93.184.216.35")},
    };
    writeFakeResponse(folder(), QStringLiteral("<title>T</title>"), 0, QStringLiteral("200"),
                      QStringLiteral("text/html"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewriting the script also replaces its output file; the path stays the same.
        m_environment.executable = writePreviewResolver(folder(), c.resolverOutput);
        // QUrl puts the host in lower case and leaves path and query alone. The resolver,
        // --resolve and --url must therefore all show preview.example.com, although the link is
        // written with capitals.
        const ClipboardManagerPreviewTransfer transfer = page(QStringLiteral("https://Preview.Example.com/a/b?x"));
        EXPECT_EQ(transfer.status, Status::fetched);
        EXPECT_EQ(transfer.body, QByteArray("<title>T</title>"));
        EXPECT_EQ(previewFileText(folder() + QStringLiteral("/resolver-arguments")),
                  QStringLiteral("--clipboard-manager-resolve\npreview.example.com\n"));
        const QStringList arguments = recordedCurlArguments(folder());
        // Fatal, because index 33 is read next and a shorter list would be indexed past its end.
        ASSERT_EQ(arguments.size(), 36);
        const QString writeOut = arguments[33];
        // The value starts with a newline and holds a UUID in capitals before the two curl
        // variables. The marker follows the body in the same output stream, so it separates page
        // content from the status code and content type.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(
                                           "^\\nPIERCLIP_RESPONSE_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                           "[0-9A-F]{12}:%\\{http_code\\}\\|%\\{content_type\\}$"))
                        .match(writeOut)
                        .hasMatch())
            << writeOut.toStdString();
        // The write-out value is random, so the recorded one is put into the expected list after
        // its form was checked above; the other arguments are compared with fixed values. 262144
        // bytes is 256 KiB.
        EXPECT_EQ(arguments, expectedCurlArguments(QStringLiteral("https://preview.example.com/a/b?x"),
                                                   QStringLiteral("preview.example.com"), c.pinned, 262144,
                                                   QStringLiteral("Accept: application/xhtml+xml, text/html"),
                                                   writeOut));
    }
    // Every transfer makes a marker of its own.
    const QString first = recordedCurlArguments(folder()).value(33);
    // Only the arguments of this second run matter here; its result is not used. The earlier
    // marker had to be copied first, because the run overwrites the record.
    page();
    EXPECT_NE(recordedCurlArguments(folder()).value(33), first);

    // An image transfer asks for images, with the image limit.
    UtilityProcessCancellation token;
    // These six bytes are not a complete image, yet the transfer succeeds: request checks the
    // content type and the size and leaves decoding to a later step.
    writeFakeResponse(folder(), QStringLiteral("GIF89a"), 0, QStringLiteral("200"), QStringLiteral("image/gif"));
    const ClipboardManagerPreviewTransfer image = ClipboardManagerPreviewFetcher::request(
        QUrl(QStringLiteral("https://images.example.net/i.gif")), ClipboardManagerPreviewFetcher::imageLimit,
        ClipboardManagerPreviewFetcher::imageTypes(), token, m_environment);
    EXPECT_EQ(image.status, Status::fetched);
    const QStringList arguments = recordedCurlArguments(folder());
    ASSERT_EQ(arguments.size(), 36);
    // The resolver of the last loop row is still in place, hence the address ending in 35. The
    // limit of 2097152 bytes is 2 MiB, eight times that of a page.
    EXPECT_EQ(arguments, expectedCurlArguments(
                             QStringLiteral("https://images.example.net/i.gif"), QStringLiteral("images.example.net"),
                             QStringLiteral("93.184.216.35"), 2097152,
                             QStringLiteral("Accept: image/gif, image/heic, image/jpeg, image/png, image/tiff, image/webp"),
                             arguments[33]));
}

// Checks that the parent tests the resolver's output itself and does not rely on the child having
// filtered it. Refusal must come before curl starts, so the curl record must be absent as well as
// the status right.
TEST_F(ClipboardManagerLinkPreviewFakeCurlTest, resolverAnswersThatAreNotWhollyPublicStopTheTransfer)
{
    // A perfectly good response, so that a transfer which wrongly reached curl would come back as
    // fetched.
    writeFakeResponse(folder(), QStringLiteral("<title>T</title>"), 0, QStringLiteral("200"),
                      QStringLiteral("text/html"));
    struct Case {
        const char* name;
        QByteArray output;
    };
    // Several rows begin with a good address, so taking just the first line would let them
    // through. In the last row the 9000 empty lines would be dropped as harmless, so the output
    // limit is what has to refuse it.
    const std::vector<Case> cases = {
        {"nothing", ""},
        {"33 addresses", publicAddresses(33).join(u'\n').toLatin1()},
        {"one private among public", "93.184.216.34\n192.168.1.20\n2606:4700::1"},
        {"loopback", "127.0.0.1"},
        {"not an address", "example.com"},
        {"not UTF-8", "93.184.216.34\n\xff\xfe"},
        {"more than the output limit", QByteArray(9000, '\n') + "93.184.216.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any record left by an earlier row, so that one failing row does not make the
        // following ones fail too.
        QFile::remove(folder() + QStringLiteral("/curl-arguments.json"));
        m_environment.executable = writePreviewResolver(folder(), c.output);
        EXPECT_EQ(page().status, Status::hostRefused);
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/curl-arguments.json"))) << "curl ran";
    }
    // 32 addresses are enough to go on.
    m_environment.executable = writePreviewResolver(folder(), publicAddresses(32).join(u'\n').toLatin1());
    // The upper side of the limit: 32 addresses pass where 33 were refused in the loop.
    EXPECT_EQ(page().status, Status::fetched);

    // The address test is the environment's: a loopback answer passes when
    // a test policy accepts it.
    m_environment.executable = writePreviewResolver(folder(), "127.0.0.1");
    // The same output was refused in the loop under the default address test. Only the test
    // function changes here, and curl is then pinned to the loopback address.
    m_environment.isPublicAddress = [](const QString& address) { return address == QLatin1StringView("127.0.0.1"); };
    EXPECT_EQ(page().status, Status::fetched);
    EXPECT_TRUE(recordedCurlArguments(folder()).contains(QStringLiteral("preview.example.com:443:127.0.0.1")));
}

// Varies body, size, HTTP code, content type and exit status one after another and checks which
// status wins. The resolver is the default one from SetUp, so each outcome comes from how curl's
// output is read.
TEST_F(ClipboardManagerLinkPreviewFakeCurlTest, onlyACompleteOkResponseOfAnAcceptedTypeGivesTheBody)
{
    struct Case {
        const char* name;
        QString body;
        // Minimum body length in bytes, as for writeFakeResponse; 0 means no padding.
        int size;
        QString code;
        QString type;
        int exitStatus;
        Status status;
    };
    const QString title = QStringLiteral("<title>T</title>");
    // Only code 200 is accepted, not the whole 2xx range. The type is compared without its
    // parameters, surrounding spaces or letter case, but otherwise in full, so text/htm fails. A
    // failing exit status comes first: 404 with status 22 gives transferFailed and not
    // responseRefused, and 200 with status 28 still gives timedOut. In curl, 22 is an HTTP error
    // under --fail, 28 a timeout and 63 an exceeded file size.
    const std::vector<Case> cases = {
        {"html", title, 0, QStringLiteral("200"), QStringLiteral("text/html"), 0, Status::fetched},
        {"xhtml", title, 0, QStringLiteral("200"), QStringLiteral("application/xhtml+xml"), 0, Status::fetched},
        {"type in mixed case with a charset", title, 0, QStringLiteral("200"),
         QStringLiteral(" Text/HTML ; charset=ISO-8859-1"), 0, Status::fetched},
        {"empty body", QString(), 0, QStringLiteral("200"), QStringLiteral("text/html"), 0, Status::fetched},
        {"body of exactly the limit", title, 262144, QStringLiteral("200"), QStringLiteral("text/html"), 0,
         Status::fetched},
        {"body one byte over the limit", title, 262145, QStringLiteral("200"), QStringLiteral("text/html"), 0,
         Status::tooLarge},
        {"body far over the limit", title, 300000, QStringLiteral("200"), QStringLiteral("text/html"), 0,
         Status::tooLarge},
        {"redirect", title, 0, QStringLiteral("301"), QStringLiteral("text/html"), 0, Status::responseRefused},
        {"no content", QString(), 0, QStringLiteral("204"), QStringLiteral("text/html"), 0, Status::responseRefused},
        {"partial content", title, 0, QStringLiteral("206"), QStringLiteral("text/html"), 0, Status::responseRefused},
        {"plain text", title, 0, QStringLiteral("200"), QStringLiteral("text/plain"), 0, Status::typeRefused},
        {"no type", title, 0, QStringLiteral("200"), QString(), 0, Status::typeRefused},
        {"type prefix only", title, 0, QStringLiteral("200"), QStringLiteral("text/htm"), 0, Status::typeRefused},
        {"curl failed on an HTTP error", title, 0, QStringLiteral("404"), QStringLiteral("text/html"), 22,
         Status::transferFailed},
        {"curl timed out", title, 0, QStringLiteral("200"), QStringLiteral("text/html"), 28, Status::timedOut},
        {"curl refused the size", QString(), 0, QStringLiteral("200"), QStringLiteral("text/html"), 63,
         Status::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFakeResponse(folder(), c.body, c.size, c.code, c.type, c.exitStatus);
        const ClipboardManagerPreviewTransfer transfer = page();
        EXPECT_EQ(transfer.status, c.status);
        if (c.status == Status::fetched) {
            // Rebuilds the padding the fake curl adds. With size 0 the difference is negative and
            // is raised to 0, so the body stays unpadded. Comparing the full bytes also shows that
            // the marker and status line were cut off.
            QByteArray body = c.body.toUtf8();
            body += QByteArray(std::max<qsizetype>(0, c.size - body.size()), 'x');
            EXPECT_EQ(transfer.body, body);
        } else {
            // The fake curl printed a body in most of these rows; a refused transfer must not pass
            // it on.
            EXPECT_TRUE(transfer.body.isEmpty());
        }
    }
}

// Goes through fetch, which takes the link as text and judges it before any child process runs. A
// refusal here has its own status, linkRefused, distinct from the hostRefused of a bad resolver
// answer.
TEST_F(ClipboardManagerLinkPreviewFakeCurlTest, linksThatAreNotPublicAreNeverResolved)
{
    writeFakeResponse(folder(), QStringLiteral("<title>T</title>"), 0, QStringLiteral("200"),
                      QStringLiteral("text/html"));
    // The rows differ in what rules them out: the scheme, a port of its own, an address literal in
    // either family, a user name, a login path and a local domain. Several use the ordinary host
    // name, so the host alone would not explain the refusal.
    const QStringList links = {QStringLiteral("http://preview.example.com/"),
                               QStringLiteral("https://preview.example.com:8443/"),
                               QStringLiteral("https://127.0.0.1/"),
                               QStringLiteral("https://[::1]/"),
                               QStringLiteral("https://user@preview.example.com/"),
                               QStringLiteral("https://preview.example.com/login"),
                               QStringLiteral("https://nas.local/")};
    for (const QString& link : links) {
        SCOPED_TRACE(link.toStdString());
        UtilityProcessCancellation token;
        const ClipboardManagerPreviewFetch fetched = ClipboardManagerPreviewFetcher::fetch(link, token, m_environment);
        EXPECT_EQ(fetched.status, Status::linkRefused);
        EXPECT_FALSE(fetched.result.has_value());
        // SetUp writes the resolver but does not run it, so this file can exist only if a fetch
        // started it.
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/resolver-arguments")));
    }
}

// An HTTPS server on a loopback port with a certificate of its own for
// preview.example.com and images.example.net. Each request it receives is
// printed as "GET <path>" on its standard output.
class ClipboardManagerLinkPreviewServerTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, since making the key and starting the server are slow. The
    // order is fixed: the server needs the certificate files, and environment() needs the port
    // that the server prints.
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_folder->isValid());
        const QString dir = s_folder->path();
        QProcess openssl;
        // -nodes leaves the key without a passphrase, so the Python server can load it unattended.
        // Both host names must be in subjectAltName, because curl checks the certificate against
        // the host in the link, and the image tests use the second one.
        openssl.start(QStringLiteral("/usr/bin/openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=preview.example.com"),
                       QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:preview.example.com,DNS:images.example.net"),
                       QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                       dir + QStringLiteral("/cert.pem")});
        // The generous minute allows for slow key generation on a busy machine.
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

        const QString script = writeExecutable(dir, QStringLiteral("server.py"), serverScript());
        s_server = std::make_unique<QProcess>();
        // Standard output carries the port line and the request log, which the tests parse. Error
        // text stays on its own channel, where the assertion below can show it.
        s_server->setProcessChannelMode(QProcess::SeparateChannels);
        s_server->start(QStringLiteral("/usr/bin/python3"),
                        {script, dir + QStringLiteral("/cert.pem"), dir + QStringLiteral("/key.pem")});
        ASSERT_TRUE(s_server->waitForStarted(10000));
        QByteArray line;
        // Output may arrive in pieces, so it is gathered until a full line is there. If the server
        // ends or stays silent for 10 seconds, the loop stops and the next check fails with what
        // was received.
        while (!line.contains('\n') && s_server->waitForReadyRead(10000))
            line += s_server->readAllStandardOutput();
        ASSERT_TRUE(line.startsWith("PORT ")) << line.toStdString() << s_server->readAllStandardError().toStdString();
        // Skips the five characters of "PORT ", so "PORT 41235" gives 41235.
        s_port = line.mid(5).trimmed().toInt();
        // Output after the port line already belongs to the request log and is kept.
        s_log = line.mid(line.indexOf('\n') + 1);
        s_resolver = writePreviewResolver(dir, "93.184.216.34");
    }

    // The server loops without end, so it has to be killed. It is also waited for before its
    // folder is removed. The pointer is empty if the setup stopped before the server was made.
    static void TearDownTestSuite()
    {
        if (s_server) {
            s_server->kill();
            s_server->waitForFinished(5000);
        }
        s_server.reset();
        s_folder.reset();
    }

    // The real curl. The stand-in resolver answers a public address (the
    // host names are not real); curl is sent to the loopback port instead
    // and trusts the test's certificate.
    ClipboardManagerPreviewFetcher::Environment environment() const
    {
        ClipboardManagerPreviewFetcher::Environment environment;
        environment.executable = s_resolver;
        environment.thumbnail = m_thumbnailer;
        // An empty host and port in --connect-to match every destination, so page and image
        // requests both go to the loopback port. Only the connection is redirected: the link, the
        // Host header and the certificate check keep the original name. Fixed arguments cannot do
        // this, because the port differs from run to run.
        environment.extraCurlArguments = {QStringLiteral("--cacert"), s_folder->path() + QStringLiteral("/cert.pem"),
                                          QStringLiteral("--connect-to"),
                                          QStringLiteral("::127.0.0.1:%1").arg(s_port)};
        return environment;
    }

    // Fetches a path of the test server as a user's link would be fetched, page first and then its
    // image if it names one. `path` must begin with a slash and may carry a query.
    ClipboardManagerPreviewFetch fetchPath(const QString& path)
    {
        UtilityProcessCancellation token;
        return ClipboardManagerPreviewFetcher::fetch(QStringLiteral("https://preview.example.com") + path, token,
                                                     environment());
    }

    // Runs the fetch of `path` on a thread of its own and cancels it once
    // the server has received a request for `cancelAt`.
    ClipboardManagerPreviewFetch fetchCancelledAt(const QString& path, const QString& cancelAt)
    {
        // The worker uses the token, the result and the environment by reference, so they must
        // outlive it. The result is read only after the join, and the server process is handled
        // only by the calling thread.
        UtilityProcessCancellation token;
        ClipboardManagerPreviewFetch result;
        const ClipboardManagerPreviewFetcher::Environment env = environment();
        std::thread worker([&] {
            result = ClipboardManagerPreviewFetcher::fetch(QStringLiteral("https://preview.example.com") + path, token,
                                                           env);
        });
        // The closing newline makes the match cover the whole path: a wait for "/stall" would not
        // be met by "/stall?page".
        const QByteArray wanted = "GET " + cancelAt.toUtf8() + '\n';
        // The log is checked before waiting, and each wait adds what has arrived. Ten seconds
        // without output end the loop, so a request that never comes cannot hang the test.
        while (!s_log.contains(wanted) && s_server->waitForReadyRead(10000))
            s_log += s_server->readAllStandardOutput();
        // Not a fatal check: the worker must be cancelled and joined on every way out, since
        // destroying a thread that is still joinable ends the program.
        EXPECT_TRUE(s_log.contains(wanted)) << s_log.toStdString();
        token.cancel();
        worker.join();
        // Drops the requests read so far, so a later call does not match on lines already
        // consumed.
        s_log.clear();
        return result;
    }

    static QByteArray serverScript()
    {
        // Port 0 lets the system pick a free port. Each request gets its own thread, so a stalled
        // one does not hold up the next. Paths are chosen without their query but logged with it.
        // chunked sends no Content-Length, so the size is unknown beforehand. stall promises 1000
        // bytes, sends six and sleeps 30 seconds, longer than curl's limit of 6. Output is flushed
        // at once, because the tests wait for those lines.
        return R"(#!/usr/bin/python3
import http.server, socketserver, ssl, struct, sys, time, zlib

def png(width, height):
    rows = b"".join(b"\x00" + b"\xff\x80\x00" * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")

def page(title, image=None):
    meta = '<meta property="og:image" content="%s">' % image if image else ""
    return ('<html><head><title>%s</title>%s</head><body>x</body></html>' % (title, meta)).encode()

def padded(size):
    head = b"<html><head><title>Padded</title></head><body>"
    return head + b"x" * (size - len(head))

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def reply(self, code, kind, body, extra=()):
        self.send_response(code)
        if kind is not None:
            self.send_header("Content-Type", kind)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def chunked(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for start in range(0, len(body), 16384):
            part = body[start:start + 16384]
            self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
        self.wfile.write(b"0\r\n\r\n")

    def stall(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", "1000")
        self.end_headers()
        self.wfile.write(b"<html>")
        self.wfile.flush()
        time.sleep(30)

    def do_GET(self):
        print("GET " + self.path, flush=True)
        path = self.path.split("?")[0]
        if path == "/story":
            self.reply(200, "text/html; charset=utf-8", page("Ignored",  "/cover.png").replace(
                b"</title>", b'</title><meta property="og:title" content="Loopback &amp;amp; Friends">'))
        elif path == "/cover.png":
            self.reply(200, "image/png", png(120, 80))
        elif path == "/headers":
            names = ["User-Agent", "Accept", "Accept-Encoding", "Cookie", "Authorization", "Referer"]
            self.reply(200, "text/html", page(" | ".join(self.headers.get(n, "none") for n in names)))
        elif path == "/redirect":
            self.reply(301, "text/html", page("Moved"), [("Location", "https://preview.example.com/story")])
        elif path == "/plain":
            self.reply(200, "text/plain", page("Plain"))
        elif path == "/missing":
            self.reply(404, "text/html", page("Missing"))
        elif path == "/exact":
            self.reply(200, "text/html", padded(262144))
        elif path == "/over":
            self.reply(200, "text/html", padded(262145))
        elif path == "/over-chunked":
            self.chunked(padded(300000))
        elif path == "/just-over-chunked":
            self.chunked(padded(262145))
        elif path == "/svg-page":
            self.reply(200, "text/html", page("Vector", "https://images.example.net/logo.svg"))
        elif path == "/logo.svg":
            self.reply(200, "image/svg+xml", b'<svg xmlns="http://www.w3.org/2000/svg"/>')
        elif path == "/broken-image-page":
            self.reply(200, "text/html", page("Broken", "https://images.example.net/broken.png"))
        elif path == "/broken.png":
            self.reply(200, "image/png", b"\x89PNG\r\n\x1a\nnot really")
        elif path == "/stalling-image-page":
            self.reply(200, "text/html", page("Waiting", "https://images.example.net/stall?image"))
        elif path == "/stall":
            self.stall()
        else:
            self.reply(404, "text/html", page("Unknown"))

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
)";
    }

    // Belongs to the single test, so its recorded limit starts at 0 each time; environment() hands
    // out copies that share the counter.
    RecordingThumbnailer m_thumbnailer;

    // GoogleTest makes a new fixture object for each test, so whatever the suite shares has to be
    // static. SetUpTestSuite fills these members.
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::unique_ptr<QProcess> s_server;
    static inline QString s_resolver;
    static inline int s_port = 0;
    // What has been read from the server's output and not yet discarded. Only fetchCancelledAt
    // reads on after the setup, so requests of other tests may still turn up in it later.
    static inline QByteArray s_log;
};

// The full path through two transfers: the page, then the image it names, then the thumbnail. The
// image address is relative, /cover.png, so it must be resolved against the address of the page.
TEST_F(ClipboardManagerLinkPreviewServerTest, aPageGivesItsTitleAndAThumbnailOfItsImage)
{
    const ClipboardManagerPreviewFetch fetched = fetchPath(QStringLiteral("/story"));
    ASSERT_EQ(fetched.status, Status::fetched);
    ASSERT_TRUE(fetched.result.has_value());
    // The og:title wins over the title element, which says Ignored. Entities are decoded exactly
    // once: the page holds "&amp;amp;", which becomes "&amp;" and not a bare ampersand.
    EXPECT_EQ(fetched.result->title, QStringLiteral("Loopback &amp; Friends"));
    ASSERT_TRUE(fetched.result->image.has_value());
    const QImage thumbnail = QImage::fromData(*fetched.result->image, "PNG");
    // The expected size goes through the same Qt scaling as the thumbnailer, so rounding agrees:
    // 64 by 42.
    EXPECT_EQ(thumbnail.size(), QSize(120, 80).scaled(64, 64, Qt::KeepAspectRatio));
    EXPECT_EQ(m_thumbnailer.inputLimit->load(), 2097152); // the image body's limit
}

// The server puts six request headers into the page title, with "none" for an absent one, so the
// title shows what really went over the wire. The last three stand for Cookie, Authorization and
// Referer.
TEST_F(ClipboardManagerLinkPreviewServerTest, theRequestCarriesOnlyTheFixedHeaders)
{
    const ClipboardManagerPreviewFetch fetched = fetchPath(QStringLiteral("/headers"));
    ASSERT_EQ(fetched.status, Status::fetched);
    EXPECT_EQ(fetched.result->title,
              QStringLiteral("PierLane-LinkPreview/1 | application/xhtml+xml, text/html | identity | none | none | none"));
}

TEST_F(ClipboardManagerLinkPreviewServerTest, hostileOrUnusableResponsesAreRefusedWithTheirStatus)
{
    struct Case {
        const char* path;
        Status status;
    };
    // The redirect points to /story, which would load, so following it would show as fetched. The
    // 404 reaches the test as transferFailed because curl itself exits with an error under --fail.
    // The /just-over-chunked body is 262145 bytes, a single byte too many, and no header announces
    // it.
    const std::vector<Case> cases = {
        {"/redirect", Status::responseRefused},
        {"/plain", Status::typeRefused},
        {"/missing", Status::transferFailed},
        // The size curl is told is refused before the body is read ...
        {"/over", Status::tooLarge},
        // ... and a body of unannounced size is stopped by the byte limits.
        {"/over-chunked", Status::tooLarge},
        {"/just-over-chunked", Status::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ClipboardManagerPreviewFetch fetched = fetchPath(QString::fromLatin1(c.path));
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_FALSE(fetched.result.has_value());
    }
    // A page of exactly the limit is read whole.
    const ClipboardManagerPreviewFetch exact = fetchPath(QStringLiteral("/exact"));
    // The counterpart of /over: 262144 bytes pass where 262145 were refused.
    EXPECT_EQ(exact.status, Status::fetched);
    EXPECT_EQ(exact.result->title, QStringLiteral("Padded"));
}

TEST_F(ClipboardManagerLinkPreviewServerTest, anImageThatCannotBeUsedLeavesTheTitle)
{
    for (const char* path : {"/svg-page", "/broken-image-page"}) {
        SCOPED_TRACE(path);
        const ClipboardManagerPreviewFetch fetched = fetchPath(QString::fromLatin1(path));
        ASSERT_EQ(fetched.status, Status::fetched);
        EXPECT_TRUE(fetched.result->title.has_value());
        EXPECT_FALSE(fetched.result->image.has_value());
    }
}

TEST_F(ClipboardManagerLinkPreviewServerTest, cancellingDuringEitherTransferGivesNothing)
{
    // Each stalled request has a path of its own, so that a request of an
    // earlier test in the server's log cannot set the cancel off early.
    const ClipboardManagerPreviewFetch duringPage =
        fetchCancelledAt(QStringLiteral("/stall?page"), QStringLiteral("/stall?page"));
    EXPECT_EQ(duringPage.status, Status::cancelled);
    EXPECT_FALSE(duringPage.result.has_value());

    // Here the page has already arrived with a usable title, and the cancellation hits the image
    // transfer. The title is given up as well, unlike with an image that is merely unusable.
    const ClipboardManagerPreviewFetch duringImage =
        fetchCancelledAt(QStringLiteral("/stalling-image-page"), QStringLiteral("/stall?image"));
    EXPECT_EQ(duringImage.status, Status::cancelled);
    EXPECT_FALSE(duringImage.result.has_value());
}

// Nothing cancels this fetch, so it takes about the 6 seconds of curl's --max-time. curl then
// exits with 28, which must come back as timedOut and without the partial page.
TEST_F(ClipboardManagerLinkPreviewServerTest, aStalledTransferEndsAtCurlsTimeLimit)
{
    const ClipboardManagerPreviewFetch fetched = fetchPath(QStringLiteral("/stall"));
    EXPECT_EQ(fetched.status, Status::timedOut);
    EXPECT_FALSE(fetched.result.has_value());
}
