#include "VRPC/Linux/Process.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Kesto::VRPC;

TEST(Process, SelfIsAliveAndHandlesArePids)
{
    EXPECT_EQ(ProcessHandle(::getpid()), selfPID());
    EXPECT_EQ(ProcessHandle(1234), processFromNumber(1234));
    EXPECT_TRUE(isProcessAlive(selfPID()));
    EXPECT_TRUE(isProcessAlive(0)); // not known yet
}

TEST(Process, UnreapedAndReapedChildrenAreDead)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    EXPECT_TRUE(isProcessAlive(ProcessHandle(child)));
    ::kill(child, SIGKILL);
    // Wait until the kernel has turned it into a zombie, without reaping it.
    siginfo_t info{};
    ASSERT_EQ(0, ::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT));
    EXPECT_FALSE(isProcessAlive(ProcessHandle(child)));
    ASSERT_EQ(child, ::waitpid(child, nullptr, 0));
    EXPECT_FALSE(isProcessAlive(ProcessHandle(child)));
}

TEST(Process, HandlesThatKillWouldTreatAsGroupsAreDead)
{
    // As a pid_t these would be negative: kill() would signal a whole process group.
    EXPECT_FALSE(isProcessAlive(ProcessHandle(0xFFFFFFFFu)));
    EXPECT_FALSE(isProcessAlive(ProcessHandle(1) << 40));
    EXPECT_FALSE(isProcessAlive(~ProcessHandle(0)));
}
