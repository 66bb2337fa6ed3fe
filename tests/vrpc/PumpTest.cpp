#include "BrokerFixture.h"
#include "ChildProcess.h"
#include "ThreadSleep.h"
#include "Unremovable.h"

#include "VRPC/Limits.h"
#include "VRPC/Pump.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Kesto::VRPC;
using namespace Kesto::VRPC::Testing;
using namespace std::chrono;

namespace {

constexpr uint32_t kCapacity = uint32_t(kSlotCapacity);

void writeFile(const std::string& path, const std::string& bytes, off_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ssize_t(bytes.size()), ::pwrite(fd, bytes.data(), bytes.size(), 0));
    ASSERT_EQ(0, ::ftruncate(fd, size));
    ::close(fd);
}

ino_t inodeOf(const std::string& path)
{
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

Pump::Clock::time_point soon()
{
    return Pump::Clock::now() + seconds(5);
}

} // namespace

// Mailbox files on their own, without a broker: the fixture gives a directory and trace log.
class PumpFile : public BrokerFixture {};

TEST_F(PumpFile, OpeningSideRefusesAFileOfAnotherSizeAndTouchesNothing)
{
    const std::string garbage = "garbage bytes that must stay";
    for (off_t size : {off_t(kMailboxFileSize - 1), off_t(kMailboxFileSize + 1), off_t(0)}) {
        writeFile(m2s, garbage, size);
        try {
            Pump pump(m2s, kCapacity, false);
            ADD_FAILURE() << "opened a file of " << size << " bytes";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("Pump: size mismatch", e.what());
        }
        if (size >= off_t(garbage.size())) {
            EXPECT_EQ(bytesOf(garbage), fileBytes(m2s, 0, garbage.size()));
        }
    }
}

TEST_F(PumpFile, OpeningSideReportsAMissingFile)
{
    EXPECT_THROW(Pump(m2s, kCapacity, false), std::system_error);
    EXPECT_NE(std::string::npos, traceText().find("Pump ctor: \"" + m2s + "\" not exists\n"));
    EXPECT_FALSE(std::filesystem::exists(m2s));
}

TEST_F(PumpFile, CreatorRefusesAPlantedSymlinkAndLeavesItsTargetAlone)
{
    const std::string target = dir.file("precious");
    writeFile(target, "precious contents", 17);
    std::filesystem::create_symlink(target, m2s);
    EXPECT_THROW(Pump(m2s, kCapacity, true), std::runtime_error);
    EXPECT_EQ(17, std::filesystem::file_size(target));
    EXPECT_EQ(bytesOf("precious contents"), fileBytes(target, 0, 17));
    EXPECT_TRUE(std::filesystem::is_symlink(m2s));
}

TEST_F(PumpFile, CreatorReplacesALeftoverFileWithAFreshOne)
{
    // A leftover of a crashed run: message present, shut down, a message in the slot.
    std::string leftover(64, '\0');
    leftover[4] = 1;       // s_full
    leftover[12] = 1;      // shutdown
    leftover[40] = 9;      // xlen
    leftover[48] = 6;      // type
    leftover += "old frame";
    writeFile(m2s, leftover, kMailboxFileSize);
    // Held open, the old inode cannot be reused for the new file.
    const int oldFile = ::open(m2s.c_str(), O_RDONLY);
    ASSERT_GE(oldFile, 0);
    const ino_t oldInode = inodeOf(m2s);
    {
        Pump pump(m2s, kCapacity, true);
        EXPECT_NE(oldInode, inodeOf(m2s));
        struct stat old{};
        ::fstat(oldFile, &old);
        EXPECT_EQ(0u, old.st_nlink); // replaced, not truncated: whoever maps it keeps its bytes
        ::close(oldFile);
        EXPECT_FALSE(pump.is_shut_down());
        const uint8_t fresh[16] = {0x01, 0, 0, 0, 0, 0, 0, 0, 0xa0, 0x7e, 0xf9, 0x08, 0, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(fresh, fresh + 16), fileBytes(m2s, 0, 16));
        EXPECT_EQ(std::vector<uint8_t>(48, 0), fileBytes(m2s, 16, 48));
        // An opening side sees the fresh file, not the old one.
        Pump reader(m2s, kCapacity, false);
        EXPECT_EQ(Pump::WaitResult::TimedOut, reader.wait_message(Pump::Clock::now() + milliseconds(20), {}));
    }
    EXPECT_FALSE(std::filesystem::exists(m2s));
    EXPECT_NE(std::string::npos, traceText().find("Successfully removed " + m2s + "\n"));
}

TEST_F(PumpFile, MessageGoesInAndOutWithTheLargestPayload)
{
    Pump writer(m2s, kCapacity, true);
    Pump reader(m2s, kCapacity, false);
    std::vector<uint8_t> payload(static_cast<size_t>(kMaxPayload));
    for (size_t i = 0; i < payload.size(); i += 4093)
        payload[i] = uint8_t(i / 4093);
    payload.back() = 0xee;
    ASSERT_EQ(Pump::WaitResult::Acquired, writer.acquire_slot(soon(), {}));
    writer.write(5, 0, 77, payload.data(), int32_t(payload.size()));
    ASSERT_EQ(Pump::WaitResult::Acquired, reader.wait_message(soon(), {}));
    Message message;
    ASSERT_TRUE(reader.read(message));
    EXPECT_EQ(77u, message.replyTo);
    EXPECT_EQ(int32_t(kMaxPayload), message.xlen);
    EXPECT_TRUE(message.extra == payload);
    reader.release_slot();
    EXPECT_EQ(Pump::WaitResult::Acquired, writer.acquire_slot(soon(), {}));
}

TEST_F(PumpFile, ReaderRefusesAnImpossibleLength)
{
    Pump writer(m2s, kCapacity, true);
    Pump reader(m2s, kCapacity, false);
    for (int32_t xlen : {-1, int32_t(kMaxPayload) + 1, INT32_MIN, INT32_MAX}) {
        std::memcpy(writer.slot() + 16, &xlen, 4);
        Message message;
        message.type = 5;
        EXPECT_FALSE(reader.read(message)) << xlen;
        EXPECT_EQ(5, message.type) << "nothing copied for " << xlen;
        EXPECT_NE(std::string::npos,
                  traceText().find("Pump::Reader(): bad xlen " + std::to_string(xlen) + "\n"));
    }
}

TEST_F(PumpFile, StopWakesEveryWaiter)
{
    Pump writer(m2s, kCapacity, true);
    Pump reader(m2s, kCapacity, false);
    ASSERT_EQ(Pump::WaitResult::Acquired, writer.acquire_slot(soon(), {})); // slot now taken
    auto shutDown = [&] { return reader.is_shut_down(); };
    std::vector<std::thread> waiters;
    std::atomic<int> woken{0};
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            writer.acquire_slot(soon(), shutDown);
            ++woken;
        });
    waiters.emplace_back([&] {
        reader.wait_message(soon(), shutDown);
        ++woken;
    });
    std::this_thread::sleep_for(milliseconds(50));
    auto start = steady_clock::now();
    reader.stop();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(4, woken.load());
    // Well before the waiters' own 5 s limit, with room for a loaded machine.
    EXPECT_LT(steady_clock::now() - start, milliseconds(3000));
    EXPECT_TRUE(writer.is_shut_down());
}

namespace {
int noSpace(int, off_t, off_t)
{
    return ENOSPC;
}
} // namespace

TEST_F(PumpFile, FailedReservationGivesTheSlotBackAndWritesNothing)
{
    Pump writer(m2s, kCapacity, true);
    const std::vector<uint8_t> before = fileBytes(m2s, 0, 64);
    set_pump_reserve_function_for_testing(&noSpace);
    ASSERT_EQ(Pump::WaitResult::Acquired, writer.acquire_slot(soon(), {}));
    const char text[] = "frame";
    EXPECT_THROW(writer.write(6, 0, 0, text, 5), std::runtime_error);
    set_pump_reserve_function_for_testing(nullptr);
    EXPECT_EQ(before, fileBytes(m2s, 0, 64)); // s_empty back to 1, s_full still 0
    ASSERT_EQ(Pump::WaitResult::Acquired, writer.acquire_slot(soon(), {}));
    writer.write(6, 0, 0, text, 5);
    EXPECT_EQ(1u, fileValue<uint32_t>(m2s, 4));
}

TEST_F(PumpFile, EraserRetriesAFileItCannotRemoveAndTeardownWaitsForIt)
{
    limits.eraser = milliseconds(300);
    limits.eraserRetry = milliseconds(50);
    set_time_limits_for_testing(limits);
    auto start = steady_clock::now();
    ASSERT_EQ(0, run_in_child([&] {
        {
            Pump pump(m2s, kCapacity, true);
            if (!make_unremovable(m2s))
                return 1;
        }
        // The eraser's pin holds nothing in a program: nothing would unmap it.
        if (Pump::module_pinned())
            return 2;
        return 0; // exit() runs the static teardown, which must wait for the eraser
    }));
    EXPECT_GE(steady_clock::now() - start, milliseconds(300));
    const std::string trace = traceText();
    const size_t cant = trace.find("Can't remove " + m2s + ", use eraser thread\n");
    const size_t gaveUp = trace.find("Eraser thread ERROR: can't remove " + m2s + " after delayed retries\n");
    ASSERT_NE(std::string::npos, cant);
    ASSERT_NE(std::string::npos, gaveUp);
    EXPECT_LT(cant, gaveUp);
}

// A file that someone else has removed (a temporary-file cleaner, the user) has been
// removed: whether it is gone before the mailbox's own removal, while an eraser retries it,
// or while an eraser sleeps in the pause that an unload then cuts short for its last try,
// no error line follows, and no eraser thread runs for the first. Each row runs in a child:
// an unload's hurry stays for the rest of the process.
namespace {
std::atomic<int> erasersEnded{0};

// True once the eraser sleeps in its pause between two tries: besides the thread `self`,
// it is the process's only thread, and the only one to wait on a condition.
bool eraserAsleepInItsPause(pid_t self)
{
    return waitUntil(
        [self] {
            for (pid_t tid : threadIds()) {
                if (tid != self && sleepsOnACondition(tid))
                    return true;
            }
            return false;
        },
        seconds(30));
}
} // namespace

TEST_F(PumpFile, AFileAlreadyGoneCountsAsRemoved)
{
    enum class Gone { BeforeTheRemoval, WhileAnEraserRetries, DuringAPauseThatAnUnloadCutsShort };
    struct Row {
        const char* when;
        Gone gone;
        milliseconds pause; // between two tries of the eraser
    } rows[] = {
        {"gone before the removal", Gone::BeforeTheRemoval, milliseconds(50)},
        {"gone while an eraser retries", Gone::WhileAnEraserRetries, milliseconds(50)},
        // A pause far longer than the row's waits: only the unload's hurry can end it.
        {"gone during a pause that an unload cuts short", Gone::DuringAPauseThatAnUnloadCutsShort, minutes(10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        SharedWithChild<int> ended;
        const int code = run_in_child([&] {
            limits.eraser = minutes(1);
            limits.eraserRetry = row.pause;
            set_time_limits_for_testing(limits);
            set_eraser_exit_hook_for_testing([](const char*) { ++erasersEnded; });
            const pid_t self = ::gettid();
            {
                Pump pump(m2s, kCapacity, true);
                if (row.gone == Gone::BeforeTheRemoval ? ::unlink(m2s.c_str()) != 0 : !make_unremovable(m2s))
                    return 1;
            }
            if (row.gone == Gone::WhileAnEraserRetries) {
                const std::string handedOver = "Can't remove " + m2s + ",";
                if (!waitUntil([&] { return traceText().find(handedOver) != std::string::npos; }, seconds(30)))
                    return 2;
                ::rmdir(m2s.c_str());
                if (!waitUntil([] { return erasersEnded.load() > 0; }, seconds(30)))
                    return 3;
            }
            if (row.gone == Gone::DuringAPauseThatAnUnloadCutsShort) {
                if (!eraserAsleepInItsPause(self))
                    return 2;
                ::rmdir(m2s.c_str());
                // The unload from a thread of its own: an eraser that the hurry does not wake
                // would hold it for the whole pause, and the row is to fail, not to wait.
                std::atomic<bool> unloaded{false};
                std::thread unload([&] {
                    Pump::end_erasers();
                    unloaded = true;
                });
                if (!waitUntil([] { return erasersEnded.load() > 0; }, seconds(30))
                    || !waitUntil([&] { return unloaded.load(); }, seconds(30)))
                    ::_exit(4);
                unload.join();
            }
            Pump::wait_for_erasers();
            *ended = erasersEnded;
            return 0;
        });
        ASSERT_NE(2, code) << "the eraser was never seen at work";
        ASSERT_NE(4, code) << "the unload did not end the eraser's pause";
        ASSERT_EQ(0, code);
        const std::string trace = traceText();
        EXPECT_EQ(std::string::npos, trace.find("Eraser thread ERROR")) << trace;
        if (row.gone == Gone::BeforeTheRemoval) {
            EXPECT_NE(std::string::npos, trace.find(m2s + " is already gone\n"));
            EXPECT_EQ(std::string::npos, trace.find("Can't remove " + m2s));
            EXPECT_EQ(0, *ended) << "an eraser thread ran for a file that was already gone";
        } else {
            EXPECT_NE(std::string::npos, trace.find("Eraser thread: " + m2s + " is already gone\n")) << trace;
            EXPECT_EQ(1, *ended);
        }
        std::filesystem::remove(log);
    }
}

// An unload ends the eraser of a file it cannot remove at once, after one last try,
// instead of letting it retry for its whole window: also one that already sleeps in its
// pause between two tries. Each case runs in a child, since an unload is for good.
TEST_F(PumpFile, EndingTheErasersCutsTheirRetriesShort)
{
    limits.eraser = seconds(60); // pauses of 5 s for a minute: one to catch the eraser in
    limits.eraserRetry = seconds(5);
    set_time_limits_for_testing(limits);
    SharedWithChild<milliseconds> unload;
    const int code = run_in_child([&] {
        const pid_t self = ::gettid();
        {
            Pump pump(m2s, kCapacity, true);
            if (!make_unremovable(m2s))
                return 3;
        }
        // The eraser fails its first try and goes to sleep in its pause.
        if (!eraserAsleepInItsPause(self))
            return 2;
        const auto start = steady_clock::now();
        Pump::end_erasers();
        *unload = duration_cast<milliseconds>(steady_clock::now() - start);
        return 0;
    });
    ASSERT_NE(2, code) << "the eraser was never seen asleep in its pause";
    ASSERT_EQ(0, code);
    RecordProperty("end_erasers_ms", std::to_string(unload->count()));
    EXPECT_LT(unload->count(), 1000) << "the unload waited for the eraser's pause to end";
    EXPECT_NE(std::string::npos,
              traceText().find("Eraser thread ERROR: can't remove " + m2s + " after delayed retries\n"));
}

// After the erasers have ended, none of their threads may still be on its way out: the code
// it returns through goes away with the plug-in when the host unloads it. Of two erasers at
// once, the first takes its time on the way out.
namespace {
char slowEraserPath[256];
std::atomic<int> erasersLeft{0};
} // namespace

TEST_F(PumpFile, EndingTheErasersWaitsUntilTheirThreadsHaveLeft)
{
    std::snprintf(slowEraserPath, sizeof slowEraserPath, "%s", m2s.c_str());
    SharedWithChild<int> left;
    ASSERT_EQ(0, run_in_child([&] {
        set_eraser_exit_hook_for_testing([](const char* path) {
            if (std::strcmp(path, slowEraserPath) == 0)
                std::this_thread::sleep_for(milliseconds(500));
            ++erasersLeft;
        });
        for (const std::string& path : {m2s, s2m}) {
            Pump pump(path, kCapacity, true);
            make_unremovable(path);
        }
        Pump::end_erasers();
        *left = erasersLeft;
        return 0;
    }));
    EXPECT_EQ(2, *left) << "the wait returned before every eraser thread had left";
}
