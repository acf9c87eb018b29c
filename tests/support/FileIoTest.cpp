// Reads that go on until they have what was asked: a read the system cut
// short or a signal interrupted is neither the end of the file nor an error.

#include "support/FileIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr long Interrupted = -EINTR; // a step a signal interrupted
constexpr long Failed = -EIO;

TEST(FileIo, ReadsCutShortOrInterruptedGoOnUntilTheEndOrAnError)
{
    struct Case {
        const char* name;
        std::vector<long> steps; // bytes per call; negative: -errno
        int64_t result;
        std::vector<std::size_t> asked; // `done` of each call
    } cases[] = {
        {"all at once", {10}, 10, {0}},
        {"cut short twice", {3, 3, 4}, 10, {0, 3, 6}},
        {"interrupted before any byte", {Interrupted, Interrupted, 10}, 10, {0, 0, 0}},
        {"interrupted between pieces", {4, Interrupted, 6}, 10, {0, 4, 4}},
        {"end of the file first", {4, 0}, 4, {0, 4}},
        {"empty file", {0}, 0, {0}},
        {"an error after a piece", {4, Failed}, -1, {0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t call = 0;
        std::vector<std::size_t> asked;
        const int64_t result = kel::MoveFully(10, [&](std::size_t done) -> long {
            asked.push_back(done);
            const long step = c.steps.at(call++);
            if (step < 0) {
                errno = static_cast<int>(-step);
                return -1;
            }
            return step;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(asked, c.asked);
    }
}

// The second half arrives from the signal handler that interrupts the wait
// for it; when the signal comes before the read waits, it is there already.
int gWriteEnd = -1;
void writeSecondHalf(int) { (void)!::write(gWriteEnd, "cd", 2); }

TEST(FileIo, AReadASignalInterruptsGoesOn)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    gWriteEnd = pipeEnds[1];
    struct sigaction interrupt {}, before {};
    interrupt.sa_handler = writeSecondHalf; // no SA_RESTART: the read fails with EINTR
    sigemptyset(&interrupt.sa_mask);
    ASSERT_EQ(::sigaction(SIGALRM, &interrupt, &before), 0);
    ASSERT_EQ(::write(pipeEnds[1], "ab", 2), 2);

    itimerval soon{};
    soon.it_value.tv_usec = 20000;
    ASSERT_EQ(::setitimer(ITIMER_REAL, &soon, nullptr), 0);
    char got[4] = {};
    EXPECT_EQ(kel::ReadFully(pipeEnds[0], got, sizeof got), 4);
    EXPECT_EQ(std::string(got, sizeof got), "abcd");

    ::sigaction(SIGALRM, &before, nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace
