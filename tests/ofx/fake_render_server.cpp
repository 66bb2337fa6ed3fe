// A stand-in for the render server, started by the plug-in's tests from a test bundle.
// It takes the server's three arguments (base path, trace-log path, log-file path), opens
// the mailboxes of that base path as a VRPC slave and behaves as VYRO_FAKE_SERVER_MODE says:
//   normal       answers the handshake with S2M_Started and its pid; on M2S_Quit answers
//                S2M_Exiting and stops
//   silent       answers nothing
//   exit-now     exits at once with code 0
//   exit-on-handshake  exits with code 0 once the handshake request has arrived, unanswered
//   wrong-pid    as normal, but S2M_Started carries a pid that is not its own
//   zero-pid     as normal, but S2M_Started carries the pid 0
//   short-pid    as normal, but S2M_Started carries only 4 bytes, too few for a pid
//   remove-and-exit  removes both mailbox files of its base path and exits with code 0
//   block-and-exit   puts a directory in place of both mailbox files, so that they cannot be
//                    removed, and exits with code 0
//   block-on-handshake  does the same once the handshake request has arrived, unanswered
//   ignore-term  as normal, but ignores SIGTERM, so only SIGKILL ends it
// The mode is a list of words separated by commas; these add to any of the above:
//   exiting-early     right after the handshake, sends S2M_Exiting as a request (waiter 0)
//   dialog-delay=MS   M2S_DoDialog is answered with S2M_Ok after MS milliseconds
//   setup-type=N      M2S_ParamsSetup is answered with type N instead of S2M_ParamStr
//   invert            renders invert R, G and B and keep A (also the default)
//   short-reply       the rendered reply is one byte short
//   result-1          the rendered reply carries result 1
//   failed-1          the rendered reply carries the failed byte 1
//   slow=MS           each render takes MS milliseconds more
//   hang-on-dialog    M2S_DoDialog is never answered and holds the slot, as a handler that
//                     hangs: the receiver waits in it until the process is ended
//   die-in-render     the first render request ends the process with SIGKILL, in its handler,
//                     so the slot it holds is never given back
//   hold-render       render requests are logged and never answered
//   hold-setup        M2S_ParamsSetup is logged and never answered
//   only-while=PATH   die-in-render, hold-render and hold-setup act only while the file PATH
//                     exists
// M2S_ParamsSetup answers the text of the file VYRO_FAKE_SERVER_DEFINITIONS, and
// M2S_ParamChanged that of VYRO_FAKE_SERVER_CHANGES (empty without them). Every request is
// logged as "message=<type>"; a parameter change also as "changed=<id>", a render as
// "render=<payload bytes>", and the values text of either is written to <log>.values.
// Without mailbox files (a process-control test with no master) it just runs until
// stopped. SIGTERM ends it with the log line "term".
// Before anything else it writes its arguments, environment, open descriptors and the
// trace-log product header to the file named by VYRO_FAKE_SERVER_LOG, then "ready".

#include "VRPC/Broker.h"
#include "VRPC/Messages.h"
#include "VRPC/MsgType.h"
#include "VRPC/Thunk.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

int logFd = -1;

void logLine(const std::string& line)
{
    if (logFd < 0)
        return;
    const std::string text = line + "\n";
    ssize_t ignored = ::write(logFd, text.data(), text.size());
    (void)ignored;
}

void logStartup(int argc, char** argv)
{
    logLine("pid=" + std::to_string(::getpid()));
    logLine("argc=" + std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        logLine("argv[" + std::to_string(i) + "]=" + argv[i]);
    for (char** e = environ; e && *e; ++e)
        logLine(std::string("env=") + *e);
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const int fd = std::atoi(entry->d_name);
            if (fd != own && fd != logFd)
                logLine("fd=" + std::to_string(fd));
        }
        ::closedir(dir);
    }
    std::string header = Kesto::VRPC::productVersionText();
    for (char& c : header) {
        if (c == '\n')
            c = '|';
    }
    logLine("header=" + header);
}

std::string mode;
std::map<std::string, std::string> options; // every word of the mode, with its value after '='

bool has(const std::string& word)
{
    return options.count(word) != 0;
}

int number(const std::string& word, int fallback)
{
    const auto it = options.find(word);
    return it == options.end() || it->second.empty() ? fallback : std::atoi(it->second.c_str());
}

// Whether the mode's faults act now.
bool faultsOn()
{
    return !has("only-while") || ::access(options["only-while"].c_str(), F_OK) == 0;
}

void parseMode(const std::string& text)
{
    std::istringstream words(text);
    bool first = true;
    for (std::string word; std::getline(words, word, ',');) {
        const auto eq = word.find('=');
        const std::string key = word.substr(0, eq);
        if (first)
            mode = key;
        first = false;
        options[key] = eq == std::string::npos ? "" : word.substr(eq + 1);
    }
}

std::string fileText(const char* variable)
{
    const char* path = std::getenv(variable);
    if (!path)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::unique_ptr<Kesto::VRPC::Broker> broker; // guarded by brokerMutex

void reply(int32_t type, uint64_t waiter, const Kesto::VRPC::Payload& payload)
{
    using namespace Kesto::VRPC;
    std::lock_guard<std::recursive_mutex> lock(brokerMutex);
    if (broker)
        broker->send_message_async(type, waiter, payload.data(), static_cast<int32_t>(payload.size()));
}

const char* logPath = nullptr;
const char* basePath = nullptr;

// Directories in place of both mailbox files: the master cannot remove them.
void blockMailboxFiles()
{
    for (const char* suffix : {"_m2s", "_s2m"}) {
        const std::string path = std::string(basePath) + suffix;
        ::unlink(path.c_str());
        ::mkdir(path.c_str(), 0700);
    }
}

// Written before the request is answered, so the sender finds it once its call returns.
void logValues(std::string_view text)
{
    if (!logPath)
        return;
    std::ofstream values(std::string(logPath) + ".values", std::ios::binary | std::ios::trunc);
    values << text;
}

// Each render on its own thread, so that several run at once.
void render(const Kesto::VRPC::Message& message)
{
    using namespace Kesto::VRPC;
    std::this_thread::sleep_for(std::chrono::milliseconds(number("slow", 0)));
    const RenderRequestView view = read_render_request(message.extra.data(), message.extra.size());
    if (!view.valid) {
        reply(S2M_Rendered, message.replyTo, make_failed_render_reply());
        return;
    }
    Payload out = make_render_reply(view);
    uint8_t* pixels = render_reply_pixels(out);
    const int64_t bytes = view.rowBytes * view.header.height;
    for (int64_t i = 0; i < bytes; i += 4) {
        pixels[i] = view.pixels[i];
        for (int c = 1; c < 4; ++c)
            pixels[i + c] = uint8_t(255 - view.pixels[i + c]);
    }
    if (has("result-1"))
        out[0] = 1;
    if (has("failed-1"))
        set_render_failed(out, true);
    if (has("short-reply"))
        out.pop_back();
    reply(S2M_Rendered, message.replyTo, out);
}

void onMessage(Kesto::VRPC::Message& message)
{
    using namespace Kesto::VRPC;
    logLine("message=" + std::to_string(message.type));
    if (mode == "silent")
        return;
    if (mode == "exit-on-handshake" && message.type == M2S_Handshake)
        ::_exit(0);
    if (mode == "block-on-handshake" && message.type == M2S_Handshake) {
        blockMailboxFiles();
        ::_exit(0);
    }
    switch (message.type) {
    case M2S_Handshake: {
        const int32_t pid = mode == "wrong-pid" ? static_cast<int32_t>(::getpid()) + 100000
                            : mode == "zero-pid" ? 0
                                                 : static_cast<int32_t>(::getpid());
        Payload started = make_started(pid);
        if (mode == "short-pid")
            started.resize(4);
        reply(S2M_Started, message.replyTo, started);
        if (has("exiting-early"))
            reply(S2M_Exiting, 0, {});
        break;
    }
    case M2S_ParamsSetup: {
        if (faultsOn() && has("hold-setup"))
            break;
        const std::string text = fileText("VYRO_FAKE_SERVER_DEFINITIONS");
        reply(number("setup-type", S2M_ParamStr), message.replyTo, make_text_payload(text));
        break;
    }
    case M2S_ParamChanged: {
        const auto changed = read_param_changed(message.extra.data(), message.extra.size());
        logLine("changed=" + std::to_string(changed ? changed->id : -999));
        if (changed)
            logValues(changed->valuesText);
        reply(S2M_ParamChanges, message.replyTo, make_text_payload(fileText("VYRO_FAKE_SERVER_CHANGES")));
        break;
    }
    case M2S_DoDialog: {
        if (has("hang-on-dialog")) {
            for (;;)
                ::pause();
        }
        const uint64_t waiter = message.replyTo;
        // Answered from another thread, as the real server does once its dialog closes.
        std::thread([waiter] {
            std::this_thread::sleep_for(std::chrono::milliseconds(number("dialog-delay", 0)));
            reply(S2M_Ok, waiter, {});
        }).detach();
        break;
    }
    case M2S_Render: {
        logLine("render=" + std::to_string(message.extra.size()));
        const RenderRequestView view = read_render_request(message.extra.data(), message.extra.size());
        if (view.valid)
            logValues(view.prmStr);
        if (faultsOn() && has("die-in-render"))
            ::kill(::getpid(), SIGKILL);
        if (faultsOn() && has("hold-render"))
            break;
        auto request = std::make_shared<Message>(std::move(message));
        message = Message{};
        std::thread([request] { render(*request); }).detach();
        break;
    }
    case M2S_Quit: {
        reply(S2M_Exiting, message.replyTo, {});
        std::lock_guard<std::recursive_mutex> lock(brokerMutex);
        if (broker)
            broker->stop();
        break;
    }
    default: break;
    }
}

void onTerm(int)
{
    static const char text[] = "term\n";
    ssize_t ignored = ::write(logFd, text, sizeof text - 1);
    (void)ignored;
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    logPath = std::getenv("VYRO_FAKE_SERVER_LOG");
    if (logPath)
        logFd = ::open(logPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const char* modeText = std::getenv("VYRO_FAKE_SERVER_MODE");
    parseMode(modeText ? modeText : "normal");

    logStartup(argc, argv);
    if (mode == "ignore-term")
        ::signal(SIGTERM, SIG_IGN);
    else
        ::signal(SIGTERM, onTerm);
    logLine("ready");

    if (mode == "exit-now")
        return 0;
    if (argc < 4)
        return 1;
    basePath = argv[1];
    if (mode == "remove-and-exit") {
        for (const char* suffix : {"_m2s", "_s2m"})
            ::unlink((std::string(basePath) + suffix).c_str());
        return 0;
    }
    if (mode == "block-and-exit") {
        blockMailboxFiles();
        return 0;
    }
    Kesto::VRPC::setThunkPaths(argv[2], argv[3]);

    {
        // Held across the construction, so that an early request waits for the holder.
        std::lock_guard<std::recursive_mutex> lock(Kesto::VRPC::brokerMutex);
        try {
            broker = std::make_unique<Kesto::VRPC::Broker>(argv[1], Kesto::VRPC::Slave, onMessage);
        } catch (const std::exception& e) {
            logLine(std::string("no broker: ") + e.what());
        }
    }
    if (!broker) {
        for (;;)
            ::pause();
    }
    logLine("connected");
    while (!Kesto::VRPC::processShutdown.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    logLine("stopping");
    std::unique_ptr<Kesto::VRPC::Broker> stopped;
    {
        std::lock_guard<std::recursive_mutex> lock(Kesto::VRPC::brokerMutex);
        stopped = std::move(broker);
    }
    // Destroyed without the lock: the receiver may be waiting for it in a handler.
    stopped.reset();
    logLine("stopped");
    return 0;
}
