// Prints what sharedName() gives in a fresh process: "ok <name>" or "error <text>" per
// call. With the argument "mkdir-and-retry" a failed first call is followed by creating
// KESTO_RPC_DIR and calling again; otherwise it is called twice.

#include "VRPC/Linux/ChildProcess.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

bool callOnce()
{
    try {
        const std::string name = Kesto::VRPC::sharedName();
        std::printf("ok %s\n", name.c_str());
        return true;
    } catch (const std::runtime_error& e) {
        std::printf("error %s\n", e.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool retry = argc > 1 && std::strcmp(argv[1], "mkdir-and-retry") == 0;
    if (!callOnce() && retry) {
        if (const char* dir = std::getenv("KESTO_RPC_DIR"))
            ::mkdir(dir, 0700);
    }
    callOnce();
    return 0;
}
