/*
 * Queues dialog requests by token, runs them by polling and checks when the S2M_Ok answers go out.
 * The reply sink is replaced for the length of a test, so answers are recorded instead of sent.
 * Dialog callbacks and replies can write into one shared event list, which lets a single
 * comparison check both content and order. The list has a mutex because requests and polls may run
 * on different threads.
 */
#include "server/dialog.h"

#include "ReplyCapture.h"

#include "VRPC/Broker.h"
#include "VRPC/MsgType.h"


#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

using namespace Kesto;
using Kesto::Testing::ReplyCapture;

namespace {

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The request queue and the display setting outlive a test. Forcing a real display makes
        // requests queue up here even when the tests run offscreen, where they would be answered
        // at once.
        resetDialogsForTesting();
        setRealDisplayForTesting(true);
    }
    void TearDown() override
    {
        resetDialogsForTesting();
        setRealDisplayForTesting(std::nullopt);
        VRPC::processShutdown = false;
    }

    // Events in the order they happened: "run" for a dialog, "ok <token>" for a reply.
    void note(const std::string& event)
    {
        std::lock_guard lock(eventMutex);
        events.push_back(event);
    }
    std::vector<std::string> noted()
    {
        // Returns a copy made under the lock, so a comparison works on a stable snapshot.
        std::lock_guard lock(eventMutex);
        return events;
    }

    std::mutex eventMutex;
    std::vector<std::string> events;
};

// Notes each S2M_Ok as it is sent, into the same sequence as the dialogs.
class NotingCapture
{
public:
    explicit NotingCapture(std::function<void(const std::string&)> note)
    {
        setReplySinkForTesting([note](int32_t type, uint64_t replyTo, const VRPC::Payload& bytes) {
            // A reply of another type, or one that carries bytes, is noted as "other", so it
            // breaks the expected sequence instead of passing for an Ok.
            note((type == VRPC::S2M_Ok && bytes.empty() ? "ok " : "other ")
                 + std::to_string(replyTo));
        });
    }
    // Captures are locals of a test body, so the sink is removed before the fixture it writes into
    // is destroyed.
    ~NotingCapture() { setReplySinkForTesting(nullptr); }
};

TEST_F(DialogTest, RequestReturnsWhileTheDialogIsOpen)
{
    NotingCapture capture([this](const std::string& e) { note(e); });
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> opened;

    requestDialog(1);
    auto mainThread = std::async(std::launch::async, [&] {
        pollDialogRequest([&] {
            // Set from inside the callback, which proves the dialog is running before the second
            // request is made.
            opened.set_value();
            released.wait();
        });
    });
    opened.get_future().wait();

    // With the first dialog still open, a second request must not wait for it.
    auto second = std::async(std::launch::async, [] { requestDialog(2); });
    // The timed wait turns a blocked request into a failed expectation. The release has to follow
    // at once: futures from std::async join in their destructors, so leaving early would hang.
    const bool returned = second.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    mainThread.get();
    EXPECT_TRUE(returned);
    EXPECT_EQ(noted(), (std::vector<std::string>{"ok 1"}));

    EXPECT_TRUE(pollDialogRequest([] {}));
    EXPECT_EQ(noted(), (std::vector<std::string>{"ok 1", "ok 2"}));
}

TEST_F(DialogTest, RequestsAreServedInOrderEachAnsweredAfterItsDialog)
{
    NotingCapture capture([this](const std::string& e) { note(e); });
    requestDialog(0xA);
    requestDialog(0xB);
    int runs = 0;
    const auto runner = [&] { note("run " + std::to_string(++runs)); };
    EXPECT_TRUE(pollDialogRequest(runner));
    EXPECT_TRUE(pollDialogRequest(runner));
    EXPECT_FALSE(pollDialogRequest(runner));
    // Tokens are printed in decimal, so 0xA and 0xB appear as 10 and 11.
    EXPECT_EQ(noted(), (std::vector<std::string>{"run 1", "ok 10", "run 2", "ok 11"}));
}

TEST_F(DialogTest, WithoutRealDisplayTheAnswerComesAtOnce)
{
    setRealDisplayForTesting(std::nullopt); // the offscreen platform, or no application at all
    EXPECT_FALSE(hasRealDisplay());
    ReplyCapture capture;
    requestDialog(7);
    int runs = 0;
    EXPECT_FALSE(pollDialogRequest([&] { ++runs; }));
    EXPECT_EQ(runs, 0);
    const auto replies = capture.replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, VRPC::S2M_Ok);
    EXPECT_EQ(replies[0].replyTo, 7u);
    EXPECT_TRUE(replies[0].bytes.empty());
}

TEST_F(DialogTest, CloseAnswersPendingAndLaterRequestsWithoutDialogs)
{
    NotingCapture capture([this](const std::string& e) { note(e); });
    requestDialog(1);
    requestDialog(2);
    closeDialogs();
    EXPECT_EQ(noted(), (std::vector<std::string>{"ok 1", "ok 2"}));

    // Closing is lasting: token 3 is answered on arrival and leaves nothing for the poll to run.
    requestDialog(3);
    int runs = 0;
    EXPECT_FALSE(pollDialogRequest([&] { ++runs; }));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(noted(), (std::vector<std::string>{"ok 1", "ok 2", "ok 3"}));
}

} // namespace
