// The real VyroVideoMain from the bundle in the build tree, driven over VRPC by this test
// process in the master's role.

#include "ServerProcess.h"
#include "RenderTestSupport.h"
#include "ValuesTree.h"

#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/ParamTree.h"
#include "server/presets/presets.h"
#include "server/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Kesto;
using namespace Kesto::ServerTest;
using namespace std::chrono_literals;

namespace {

// A frame whose render takes far longer than any other request. The sanitizer build is slow
// enough with a quarter of it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kLargeWidth = 1920;
constexpr int kLargeHeight = 1080;
#else
constexpr int kLargeWidth = 3840;
constexpr int kLargeHeight = 2160;
#endif

constexpr char kThunkNotice[] = "!!! Log file for thunk is not set !!!";

// How long a test lets the server take to end, to start or to answer. A sanitizer build on a
// loaded machine needs many times what an idle one does; a waiting test returns as soon as
// the event comes, so only a failing run pays the full time.
constexpr auto kExitLimit = 60s;
constexpr auto kReplyLimit = 30s;

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::string payloadText(const VRPC::Message &m)
{
    return std::string(m.extra.begin(), m.extra.end());
}

std::string goldenText(const char *name)
{
    return readFile(std::string(VYRO_SERVER_TEST_GOLDEN_DIR "/") + name);
}

TEST(ServerExitTest, VersionPrintsAndEndsBeforeAnythingElse)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string> {"--version"}, {"--console", "--version"}}) {
        TempDir dir;
        ServerProcess server(dir, args);
        const ExitStatus status = server.wait(kExitLimit);
        ASSERT_TRUE(status.exited) << args.size();
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(server.out(), "1.3.153.28371 plugin\n");
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("home"))) << "wrote under HOME";
    }
}

TEST(ServerExitTest, FewerThanThreePositionalArgumentsExitOne)
{
    const std::vector<std::string> cases[] = {
        {},
        {"base", "trace"},
        {"--console", "base", "trace"},
        {"--Version"}, // not an option: a positional argument
        {"--version=1"}, // likewise
    };
    for (const auto &args : cases) {
        TempDir dir;
        ServerProcess server(dir, args);
        const ExitStatus status = server.wait(kExitLimit);
        ASSERT_TRUE(status.exited) << "signal " << status.signal;
        EXPECT_EQ(status.code, 1);
        EXPECT_FALSE(contains(server.err(), kThunkNotice)) << "traced: " << server.err();
        EXPECT_EQ(server.out(), "");
    }
}

TEST(ServerExitTest, WithoutADisplayFallsBackToOffscreen)
{
    TempDir dir;
    ServerProcess server(dir, {"base", "trace"}, ServerEnvironment {false, {}});
    const ExitStatus status = server.wait(kExitLimit);
    ASSERT_TRUE(status.exited) << "signal " << status.signal << "\n" << server.err();
    EXPECT_EQ(status.code, 1);
}

TEST(ServerExitTest, MissingMailboxFilesExitTwo)
{
    TempDir dir;
    const std::string trace = dir.file("trace.log");
    ServerProcess server(dir, {dir.file("nothing"), trace, dir.file("server.log")});
    const ExitStatus status = server.wait(kExitLimit);
    ASSERT_TRUE(status.exited) << "signal " << status.signal << " timed out " << status.timedOut;
    EXPECT_EQ(status.code, 2);
    const std::regex pumpLine(R"(\[S\]: Pump ctor: .*not exists\n)");
    EXPECT_TRUE(std::regex_search(readFile(trace), pumpLine)) << readFile(trace);
    EXPECT_TRUE(contains(readFile(trace), "[S]: [VMain] cannot create the broker: "));
}

// One connection to a served server.
class ServedTest : public ::testing::Test
{
protected:
    void start(const std::vector<std::string> &args, ServerEnvironment env = {})
    {
        server = std::make_unique<ServerProcess>(master.dir(), args, env);
        master.watch(server->pid());
    }
    void start() { start(master.serverArgs()); }

    void startServing()
    {
        start();
        const VRPC::Message reply = master.handshake();
        ASSERT_EQ(reply.type, VRPC::S2M_Started) << server->err();
    }

    // Quit as the plug-in sends it, then the clean end.
    void quitAndExpectCleanEnd()
    {
        master.broker().send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
        expectCleanEnd();
    }

    void expectCleanEnd()
    {
        const ExitStatus status = server->wait(kExitLimit);
        EXPECT_FALSE(status.timedOut);
        EXPECT_TRUE(status.exited) << "signal " << status.signal << "\n" << server->err();
        EXPECT_EQ(status.code, 0) << server->err();
        const std::string trace = master.trace();
        const std::string finish = "[S]: [VMain] Finish\n";
        EXPECT_TRUE(trace.size() >= finish.size()
                    && trace.compare(trace.size() - finish.size(), finish.size(), finish) == 0)
            << trace.substr(trace.size() > 400 ? trace.size() - 400 : 0);
    }

    std::string changes(int32_t id, const VRPC::ParamTree &values)
    {
        const VRPC::Message reply = master.send(
            VRPC::M2S_ParamChanged, VRPC::make_param_changed(id, VRPC::serialize(values)));
        EXPECT_EQ(reply.type, VRPC::S2M_ParamChanges);
        return payloadText(reply);
    }

    VRPC::Message render(int width, int height, const VRPC::ParamTree &values, Master &via)
    {
        const VRPC::Payload request
            = Testing::renderRequest(width, height, VRPC::serialize(values));
        return via.send(VRPC::M2S_Render, request, 0);
    }

    // Until the server's trace shows `count` renders begun.
    bool waitForRenders(size_t count)
    {
        return waitFor(
            [&] {
                const std::string trace = master.trace();
                size_t found = 0;
                for (size_t at = trace.find("vrpc_renderer() prm_str"); at != std::string::npos;
                     at = trace.find("vrpc_renderer() prm_str", at + 1))
                    ++found;
                return found >= count;
            },
            60s);
    }

    Master master;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(ServedTest, StartsTracesAndAnswersTheHandshake)
{
    start(master.serverArgs(), ServerEnvironment {true, {"KESTO_LOG_RULES=lib.kernel=debug"}});
    const VRPC::Message reply = master.handshake();
    ASSERT_EQ(reply.type, VRPC::S2M_Started) << server->err();
    ASSERT_EQ(reply.extra.size(), 8u);
    EXPECT_EQ(VRPC::read_started(reply.extra.data(), reply.extra.size()), uint64_t(server->pid()));

    const std::string trace = master.trace();
    EXPECT_TRUE(contains(trace, "[S]: System info:\n\tLinux ")) << trace;
    EXPECT_TRUE(contains(trace, "[S]: [VMain] Start\n"));
    EXPECT_TRUE(contains(trace, "[S]: M2S_Handshake\n"));

    const std::regex ctorLine("(^|\n)\\[" + std::to_string(server->pid())
                              + "\\] \\[..:..:..\\] \\[main\\] \\[dbg\\] \\[lib.kernel\\] "
                                "KestoApplication ctor");
    EXPECT_TRUE(std::regex_search(readFile(master.logPath()), ctorLine))
        << readFile(master.logPath()).substr(0, 2000);
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, ConsoleOptionAndExtraArgumentsLeaveThePathsInPlace)
{
    start({master.base(), "--console", master.tracePath(), master.logPath(), "extra"},
          ServerEnvironment {true, {"KESTO_LOG_RULES=lib.kernel=debug"}});
    ASSERT_EQ(master.handshake().type, VRPC::S2M_Started) << server->err();
    EXPECT_TRUE(contains(master.trace(), "[S]: [VMain] Start\n"));
    EXPECT_TRUE(contains(readFile(master.logPath()), "KestoApplication ctor"));
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, ServesWithoutAnyDisplay)
{
    start(master.serverArgs(), ServerEnvironment {false, {}});
    ASSERT_EQ(master.handshake().type, VRPC::S2M_Started) << server->err();
    quitAndExpectCleanEnd();
}

// The idle main loop processes the GUI thread's events. A display sends the process events
// (root-window property and selection changes among them) whether or not the server shows
// a window; the toolkit queues them for the GUI thread, and unprocessed they would pile up
// for the life of the server. Work handed to the GUI thread is served the same way.
TEST_F(ServedTest, IdleServerServesWorkHandedToTheGuiThread)
{
    server = std::make_unique<ServerProcess>(master.dir(), master.serverArgs(), ServerEnvironment {},
                                             VYRO_SERVER_GUI_THREAD_PROBE);
    master.watch(server->pid());
    ASSERT_EQ(master.handshake().type, VRPC::S2M_Started) << server->err();
    EXPECT_TRUE(waitFor([&] { return contains(server->out(), "served\n"); }, kReplyLimit))
        << server->err();
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, HandshakeWrittenBeforeTheServerStartsIsAnswered)
{
    const std::vector<uint8_t> handshake = VRPC::make_handshake(int32_t(::getpid()));
    master.broker().send_message_async(VRPC::M2S_Handshake, 0, handshake.data(),
                                       int32_t(handshake.size()));
    start();
    ASSERT_TRUE(master.waitForRequest(VRPC::S2M_Started, kReplyLimit)) << server->err();
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, ShortHandshakeKeepsServing)
{
    start();
    const VRPC::Message reply = master.send(VRPC::M2S_Handshake, {0x12, 0x34});
    ASSERT_EQ(reply.type, VRPC::S2M_Started) << server->err();
    const VRPC::Message definitions = master.send(VRPC::M2S_ParamsSetup, VRPC::make_params_setup());
    EXPECT_EQ(definitions.type, VRPC::S2M_ParamStr);
    EXPECT_FALSE(definitions.extra.empty());
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, DefinitionsEqualTheGoldenText)
{
    startServing();
    const std::string golden = goldenText("param_definitions.info");
    ASSERT_FALSE(golden.empty());
    for (const std::vector<uint8_t> &payload :
         {VRPC::make_params_setup(3), std::vector<uint8_t> {}, std::vector<uint8_t> {1, 2}}) {
        const VRPC::Message reply = master.send(VRPC::M2S_ParamsSetup, payload);
        ASSERT_EQ(reply.type, VRPC::S2M_ParamStr);
        EXPECT_EQ(payloadText(reply), golden) << payload.size();
    }
    quitAndExpectCleanEnd();
}

// The language stored by an earlier session names the definitions: the program carries
// its translations.
TEST_F(ServedTest, StoredLanguageTranslatesTheDefinitions)
{
    const std::filesystem::path config = master.dir().path() / "config" / "KESTO";
    std::filesystem::create_directories(config);
    {
        std::ofstream settings(config / "Vyro Video.conf");
        settings << "LangNo=ru\n";
    }
    startServing();
    const VRPC::Message reply = master.send(VRPC::M2S_ParamsSetup, VRPC::make_params_setup(3));
    ASSERT_EQ(reply.type, VRPC::S2M_ParamStr);
    std::map<int32_t, VRPC::ParamTree> nodes;
    for (const auto &child : VRPC::deserialize(payloadText(reply)))
        nodes[child.second.get<int32_t>("id", -1)] = child.second;
    ASSERT_EQ(nodes.size(), 44u);
    EXPECT_EQ(nodes.at(20).get<std::string>("name"), "Яркость");
    EXPECT_EQ(nodes.at(13).get<std::string>("name"), "Сигма резкости");
    EXPECT_EQ(nodes.at(43).get<std::string>("caption"), "Начальное число");
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, ParameterChangesOverTheWire)
{
    startServing();
    const VRPC::ParamTree custom = valuesOf(customRecord(), 2);
    EXPECT_EQ(changes(1, custom), goldenText("changes_preset2.info"));
    EXPECT_EQ(changes(1, valuesOf(customRecord(), 1)), "");
    EXPECT_EQ(changes(5, valuesOf(presetToParams(builtinPresets().at(1)), 1)),
              "param\n{\n    id 1\n    value 3\n}\n");
    const std::regex seed("param\n\\{\n    id 42\n    value [0-9]{1,4}\n\\}\n");
    EXPECT_TRUE(std::regex_match(changes(43, custom), seed));
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, BadInputIsAnswered)
{
    startServing();
    struct Case
    {
        const char *what;
        int32_t type;
        std::vector<uint8_t> payload;
        int32_t replyType;
        std::string replyText;
    };
    const std::string garbage = "param\n{\n  id {{{ \" \n#include \"/etc/passwd\"\n";
    const Case cases[] = {
        {"ParamChanged of 8 bytes", VRPC::M2S_ParamChanged, std::vector<uint8_t>(8, 0),
         VRPC::S2M_ParamChanges, ""},
        {"ParamChanged of nothing", VRPC::M2S_ParamChanged, {}, VRPC::S2M_ParamChanges, ""},
        {"UpdateUI with garbage", VRPC::M2S_UpdateUI,
         std::vector<uint8_t>(garbage.begin(), garbage.end()), VRPC::S2M_ParamChanges, ""},
        {"UpdateUI with values", VRPC::M2S_UpdateUI,
         VRPC::make_text_payload(VRPC::serialize(valuesOf(customRecord(), 1))),
         VRPC::S2M_ParamChanges, ""},
    };
    for (const Case &c : cases) {
        const VRPC::Message reply = master.send(c.type, c.payload);
        EXPECT_EQ(reply.type, c.replyType) << c.what;
        EXPECT_EQ(payloadText(reply), c.replyText) << c.what;
    }
    // Values that do not parse are matched as the empty tree's record: answered all the same.
    const VRPC::Message reply
        = master.send(VRPC::M2S_ParamChanged, VRPC::make_param_changed(5, garbage));
    EXPECT_EQ(reply.type, VRPC::S2M_ParamChanges);
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, HostKindFourRendersTheChosenPreset)
{
    startServing();
    ASSERT_EQ(master.send(VRPC::M2S_ParamsSetup, VRPC::make_params_setup(4)).type,
              VRPC::S2M_ParamStr);
    const VRPC::Message reply = render(64, 48, valuesOf(customRecord(), 5), master);
    ASSERT_EQ(reply.type, VRPC::S2M_Rendered);
    EXPECT_TRUE(reply.extra == Testing::expectedReply(64, 48, presetRecord(3)));
    EXPECT_FALSE(reply.extra == Testing::expectedReply(64, 48, customRecord()));
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, ConcurrentRendersEachGetTheirOwnFrame)
{
    startServing();
    const VRPC::ParamTree values = Testing::defaultValues();
    const FilterParams record = renderParams(values);
    auto wide = std::async(std::launch::async, [&] { return render(64, 48, values, master); });
    auto tall = std::async(std::launch::async, [&] { return render(48, 64, values, master); });
    const VRPC::Message wideReply = wide.get();
    const VRPC::Message tallReply = tall.get();
    ASSERT_EQ(wideReply.type, VRPC::S2M_Rendered);
    ASSERT_EQ(tallReply.type, VRPC::S2M_Rendered);
    EXPECT_TRUE(wideReply.extra == Testing::expectedReply(64, 48, record));
    EXPECT_TRUE(tallReply.extra == Testing::expectedReply(48, 64, record));
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, ChangesAreAnsweredWhileALargeRenderRuns)
{
    startServing();
    std::atomic<bool> rendered {false};
    auto large = std::async(std::launch::async, [&] {
        VRPC::Message reply = render(kLargeWidth, kLargeHeight, Testing::defaultValues(), master);
        rendered = true;
        return reply;
    });
    ASSERT_TRUE(waitForRenders(1));
    const std::string answer = changes(1, valuesOf(customRecord(), 1));
    EXPECT_EQ(answer, "");
    EXPECT_FALSE(rendered.load()) << "the change waited for the render";
    EXPECT_EQ(large.get().type, VRPC::S2M_Rendered);
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, DialogsAnswerAtOnceWithoutADisplay)
{
    startServing();
    // A dialog that waited for a click would never answer; the limit of each send only has
    // to tell the two apart.
    EXPECT_EQ(master.send(VRPC::M2S_DoDialog, {}, 30).type, VRPC::S2M_Ok);
    EXPECT_EQ(render(16, 16, Testing::defaultValues(), master).type, VRPC::S2M_Rendered);
    EXPECT_EQ(master.send(VRPC::M2S_DoDialog, {}, 30).type, VRPC::S2M_Ok);
    quitAndExpectCleanEnd();
}

TEST_F(ServedTest, QuitWaitsForTheRenderInFlight)
{
    startServing();
    auto inFlight = std::async(
        std::launch::async, [&] { return render(1920, 1080, Testing::defaultValues(), master); });
    ASSERT_TRUE(waitForRenders(1));
    master.broker().send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
    const ExitStatus status = server->wait(kExitLimit);
    EXPECT_FALSE(status.timedOut);
    EXPECT_TRUE(status.exited) << "signal " << status.signal << "\n" << server->err();
    EXPECT_EQ(status.code, 0) << server->err();
    inFlight.get(); // answered or not: the connection ended under it
    EXPECT_TRUE(contains(master.trace(), "[S]: [VMain] Finish\n"));
}

TEST_F(ServedTest, QuitIsAnsweredToTheHandler)
{
    startServing();
    master.broker().send_message_async(VRPC::M2S_Quit, 0, nullptr, 0);
    ASSERT_TRUE(master.waitForRequest(VRPC::S2M_Exiting, kReplyLimit));
    for (const VRPC::Message &m : master.requests())
        if (m.type == VRPC::S2M_Exiting) {
            EXPECT_EQ(m.waiter, 0u);
        }
    expectCleanEnd();
}

TEST_F(ServedTest, ParentDeathEndsTheServer)
{
    // A stand-in parent that this test kills and leaves unreaped: a zombie counts as gone.
    const pid_t parent = ::fork();
    if (parent == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    startServing();
    ASSERT_EQ(master.handshake(int32_t(parent)).type, VRPC::S2M_Started);
    // The server takes the mailbox files along, so this master's own removal finds nothing
    // left to remove.
    ::kill(parent, SIGKILL);
    // The main loop notices within a pass of 20 ms; the watchdog could take 3 s. Even under
    // a sanitizer on a loaded machine the main loop needs well under a tenth of this bound.
    EXPECT_TRUE(waitFor([&] { return master.serverShutDown(); }, 2500ms))
        << "the shut-down byte did not come within 2.5 s";
    expectCleanEnd();
    EXPECT_FALSE(std::filesystem::exists(master.base() + "_m2s"));
    EXPECT_FALSE(std::filesystem::exists(master.base() + "_s2m"));
    int status = 0;
    ::waitpid(parent, &status, 0);
}

// A host that crashes in the middle of a render: the server, left without its parent,
// ends and removes both mailbox files, which the dead master can no longer do.
TEST(ServerParentTest, MasterKilledDuringARenderLeavesNoMailboxFiles)
{
    // Orphans of this process's children come to it, so it can reap the server.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t masterProcess = ::fork();
    ASSERT_GE(masterProcess, 0);
    if (masterProcess == 0) {
        // The test master: connects, starts a long render and is killed while it waits.
        ::close(channel[0]);
        Master master;
        ServerProcess server(master.dir(), master.serverArgs());
        master.watch(server.pid());
        if (master.handshake().type != VRPC::S2M_Started)
            ::_exit(3);
        const std::string facts = std::to_string(server.pid()) + "\n" + master.dir().path().string()
            + "\n" + master.base() + "\n";
        if (::write(channel[1], facts.data(), facts.size()) != ssize_t(facts.size()))
            ::_exit(4);
        // Long enough to be in flight when the kill comes, short enough not to hold up the
        // server's end for long.
        const VRPC::Payload request = Testing::renderRequest(
            kLargeWidth / 4, kLargeHeight / 4, VRPC::serialize(Testing::defaultValues()));
        master.send(VRPC::M2S_Render, request, 0);
        ::_exit(5); // the kill should have come long before the reply
    }
    ::close(channel[1]);
    std::string facts;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        facts.append(buffer, size_t(n));
        if (std::count(facts.begin(), facts.end(), '\n') == 3)
            break;
    }
    ::close(channel[0]);
    std::istringstream lines(facts);
    std::string serverPid, dir, base;
    std::getline(lines, serverPid);
    std::getline(lines, dir);
    std::getline(lines, base);
    struct Cleanup
    {
        pid_t master;
        std::string dir;
        ~Cleanup()
        {
            if (master > 0) {
                ::kill(master, SIGKILL);
                ::waitpid(master, nullptr, 0);
            }
            std::error_code ignored;
            if (!dir.empty())
                std::filesystem::remove_all(dir, ignored);
        }
    } cleanup {masterProcess, dir};
    int status = 0;
    ASSERT_FALSE(base.empty()) << "the test master did not connect: " << facts;
    const pid_t server = pid_t(std::stol(serverPid));
    ASSERT_TRUE(std::filesystem::exists(base + "_m2s"));
    ASSERT_TRUE(std::filesystem::exists(base + "_s2m"));

    const auto rendering = [&] {
        return contains(readFile(dir + "/trace.log"), "vrpc_renderer() prm_str");
    };
    ASSERT_TRUE(waitFor(rendering, kExitLimit)) << readFile(dir + "/trace.log");
    ASSERT_EQ(::kill(masterProcess, SIGKILL), 0);
    ASSERT_EQ(::waitpid(masterProcess, &status, 0), masterProcess);
    cleanup.master = 0;

    const auto filesGone = [&] {
        return !std::filesystem::exists(base + "_m2s") && !std::filesystem::exists(base + "_s2m");
    };
    EXPECT_TRUE(waitFor(filesGone, kReplyLimit));
    // The render in flight is let finish; its reply has nowhere to go.
    const bool reaped
        = waitFor([&] { return ::waitpid(server, &status, WNOHANG) == server; }, kExitLimit);
    if (!reaped) {
        ::kill(server, SIGKILL);
        ::waitpid(server, &status, 0);
    }
    EXPECT_TRUE(reaped) << "the server still ran";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(filesGone());
    EXPECT_TRUE(contains(readFile(dir + "/trace.log"), "[S]: [VMain] Finish\n"));
}

TEST_F(ServedTest, UnknownTypeAborts)
{
    startServing();
    const VRPC::Message reply = master.send(99, {}, 20);
    EXPECT_EQ(reply.type, 0);
    const ExitStatus status = server->wait(kExitLimit);
    EXPECT_FALSE(status.exited);
    EXPECT_EQ(status.signal, SIGABRT);
    const std::string err = server->err();
    EXPECT_TRUE(contains(err, "[fatal] [default] ")) << err;
    EXPECT_TRUE(contains(err, "vrpc_dispatcher() : unexpected message 99")) << err;
}

} // namespace
