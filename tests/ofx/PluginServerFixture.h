#pragma once

// The plug-in linked into the test, driven by the test host, with the fake render server
// in a test bundle. Each test starts from the state of a fresh process.

#include "tests/ofx/TestSupport.h"
#include "tools/ofx_test_host/TestHost.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace Kesto::OFXTest {

class PluginServerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Mode words of the fake server (see fake_render_server.cpp).
    static void setMode(const std::string& mode);
    // The definitions the fake server answers with: a text, or the server's real 44.
    void setDefinitions(const std::string& text);
    // The changes the fake server answers every parameter change with.
    void setChanges(const std::string& text);
    std::string changesPath() const { return tmp.path() + "/changes.info"; }

    std::string trace() const { return read_file(tracePath); }
    std::vector<std::string> serverLog() const { return read_lines(logPath); }
    // Lines of the fake server's log that equal `line`.
    int serverLines(const std::string& line) const;
    std::string lastValuesText() const { return read_file(logPath + ".values"); }
    std::vector<std::string> alerts() const;

    // Load, describe, describe in context, and an instance.
    Effect* loadAndCreate();

    TempDir tmp;
    std::string tracePath;
    std::string logPath;
    TestBundle bundle;
    TestHost host;

private:
    mutable std::mutex alertMutex_;
    std::vector<std::string> alerts_;
};

// The render server's own definitions text (the 44 parameters).
std::string real_definitions();

} // namespace Kesto::OFXTest
