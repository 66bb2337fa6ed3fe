#pragma once

#include <atomic>
#include <string>

namespace Kesto::OFXTest {

class TestHost;

// The newest host alive; messages without an effect handle go there.
std::atomic<TestHost*>& current_host();

// The suite structs this host serves, by name at version 1; null for any other.
const void* host_suite(const std::string& name, int version);

} // namespace Kesto::OFXTest
