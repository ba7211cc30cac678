#include "foundation/MainThreadHandOff.h"
#include "support/TestEnvironment.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

TEST(MainThreadHandOff, WorkFromAnotherThreadRunsOnTheMainThreadWhileItsContextLives)
{
    QObject context;
    QThread* const mainThread = QThread::currentThread();
    std::atomic<int> ran{0};
    bool onMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i)
            postWhileAlive(&context, [&] {
                onMain = onMain && QThread::currentThread() == mainThread;
                ++ran;
            });
    });
    worker.join();
    EXPECT_TRUE(waitUntil([&] { return ran == 10; }));
    EXPECT_TRUE(onMain);
}

TEST(MainThreadHandOff, NothingRunsForAContextDeletedBeforeOrWhileTheWorkIsPosted)
{
    // Contexts are deleted on the main thread while workers post for them;
    // each post looks at its context only once it runs on the main thread,
    // so none runs for a deleted one and none touches freed memory (the
    // sanitizers' build catches that).
    constexpr int rounds = 400;
    std::atomic<int> ranForDeleted{0};
    std::atomic<int> posted{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < rounds; ++i) {
        auto* context = new QObject;
        auto deleted = std::make_shared<std::atomic<bool>>(false);
        const QPointer<QObject> guard(context);
        workers.emplace_back([guard, deleted, &ranForDeleted, &posted] {
            postWhileAlive(guard, [deleted, &ranForDeleted] {
                if (*deleted)
                    ++ranForDeleted;
            });
            ++posted;
        });
        *deleted = true;
        delete context;
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(posted, rounds);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ranForDeleted, 0);
}
