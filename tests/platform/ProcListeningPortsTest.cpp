/*
 * Checks how listening TCP ports and their users are read from tables in the format of Linux's
 * /proc/net/tcp and tcp6. The parser is first tested on table text built from a heading and rows.
 * Then both tables are written under a temporary root, and heldByCurrentUser() is asked about port
 * 3773 on behalf of user 1000. Its answer is true only if somebody listens there and every
 * listener is that user.
 */
#include "platform/linux/ProcListeningPorts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

const QByteArray tcpHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
const QByteArray tcp6Heading = "  sl  local_address                         remote_address                        st "
                               "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// A row of /proc/net/tcp: local address and port in hexadecimal, state, uid.
QByteArray tcpRow(const char* local, const char* state, int uid)
{
    // Split at white space, the user id is the eighth field, after the slot, two addresses, state,
    // queues, timer and retransmits. The port is plain hexadecimal, 0EBD being 3773, but the
    // address has its bytes reversed on a little-endian machine: 0100007F is 127.0.0.1.
    return QByteArray("   0: ") + local + " 00000000:0000 " + state
        + " 00000000:00000000 00:00000000 00000000  " + QByteArray::number(uid) + "        0 9267 1 0000000000000000 100 0 0 10 0\n";
}

QByteArray tcp6Row(const char* local, const char* state, int uid)
{
    // An IPv6 address takes 32 hexadecimal digits, with the bytes reversed within each group of
    // four; the loopback address ::1 therefore ends in 01000000. The fields keep the same order as
    // in the IPv4 table.
    return QByteArray("   0: ") + local + " 00000000000000000000000000000000:0000 " + state
        + " 00000000:00000000 00:00000000 00000000  " + QByteArray::number(uid) + "        0 41 1 0000000000000000 100 0 0 10 0\n";
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file does not create its folder, so callers make "net" first.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ProcListeningPortsTest, ListeningRowsGiveTheirPortAndUser)
{
    struct Case {
        const char* what;
        QByteArray table;
        std::vector<ListeningSocketEntry> expected;
    };
    // Only state 0A, listening, counts; 01 is an established connection and 06 one in its closing
    // wait. Ports are read as hexadecimal, FFFF as 65535 and 0016 as 22, and entries keep the
    // order of the rows. The row cut short ends after its state and so has no user id; it is
    // skipped, not reported with a made-up user.
    const std::vector<Case> cases{
        {"loopback listener", tcpHeading + tcpRow("0100007F:0EBD", "0A", 1000), {{3773, 1000}}},
        {"wildcard listener", tcpHeading + tcpRow("00000000:0EBD", "0A", 0), {{3773, 0}}},
        {"an established connection is no listener", tcpHeading + tcpRow("0100007F:0EBD", "01", 1000), {}},
        {"a closing socket is no listener", tcpHeading + tcpRow("0100007F:0EBD", "06", 1000), {}},
        {"tcp6 loopback", tcp6Heading + tcp6Row("00000000000000000000000001000000:0EBD", "0A", 1001), {{3773, 1001}}},
        {"tcp6 wildcard", tcp6Heading + tcp6Row("00000000000000000000000000000000:FFFF", "0A", 7), {{65535, 7}}},
        {"two listeners", tcpHeading + tcpRow("0100007F:0EBD", "0A", 1000) + tcpRow("00000000:0016", "0A", 0),
         {{3773, 1000}, {22, 0}}},
        {"a row cut short is skipped", tcpHeading + "   0: 0100007F:0EBD 00000000:0000 0A\n", {}},
        {"a port that is no number is skipped", tcpHeading + tcpRow("0100007F:ZZZZ", "0A", 1000), {}},
        {"the heading alone", tcpHeading, {}},
        {"nothing", QByteArray(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcListeningPorts::parseListening(c.table), c.expected) << c.what;
}

TEST(ProcListeningPortsTest, APortCountsAsOursOnlyWhenEveryListenerOnItIsOurs)
{
    struct Case {
        const char* what;
        QByteArray tcp;
        QByteArray tcp6;
        bool held;
    };
    // The port asked for is 3773, or 0EBD; the "nobody listens" row has 0EBE, which is 3774, so a
    // neighbouring port must not match. One foreign listener in either table outweighs our own in
    // the other, while a foreign connection that is merely established does not count.
    const std::vector<Case> cases{
        {"ours on IPv4", tcpHeading + tcpRow("0100007F:0EBD", "0A", 1000), tcp6Heading, true},
        {"ours on IPv6", tcpHeading, tcp6Heading + tcp6Row("00000000000000000000000001000000:0EBD", "0A", 1000), true},
        {"nobody listens", tcpHeading + tcpRow("0100007F:0EBE", "0A", 1000), tcp6Heading, false},
        {"another user listens", tcpHeading + tcpRow("0100007F:0EBD", "0A", 1001), tcp6Heading, false},
        {"another user listens on IPv6 beside ours on IPv4", tcpHeading + tcpRow("0100007F:0EBD", "0A", 1000),
         tcp6Heading + tcp6Row("00000000000000000000000000000000:0EBD", "0A", 0), false},
        {"another user's connection is no listener", tcpHeading + tcpRow("0100007F:0EBD", "0A", 1000)
             + tcpRow("0100007F:0EBD", "01", 1001), tcp6Heading, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("net")));
        writeFile(root.filePath(QStringLiteral("net/tcp")), c.tcp);
        writeFile(root.filePath(QStringLiteral("net/tcp6")), c.tcp6);
        // The user id is passed in, so the result does not depend on who runs the tests.
        ProcListeningPorts ports(root.path(), 1000);
        EXPECT_EQ(ports.heldByCurrentUser(3773), c.held) << c.what;
    }
}

TEST(ProcListeningPortsTest, UnreadableTablesHoldNoPort)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The root has no net folder at all. Without a table to read the answer is false, the same as
    // when nobody listens, so ownership is never assumed.
    ProcListeningPorts ports(root.path(), 1000);
    EXPECT_FALSE(ports.heldByCurrentUser(3773));
}

TEST(ProcListeningPortsTest, ASystemWithoutIPv6StillAnswersFromItsIPv4Table)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("net")));
    // Only the IPv4 table is written. A missing tcp6 file counts as a table without listeners and
    // does not spoil the answer from the other one.
    writeFile(root.filePath(QStringLiteral("net/tcp")), tcpHeading + tcpRow("0100007F:0EBD", "0A", 1000));
    ProcListeningPorts ports(root.path(), 1000);
    EXPECT_TRUE(ports.heldByCurrentUser(3773));
}
