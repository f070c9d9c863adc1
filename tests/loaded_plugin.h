// Tests that share the built library, loaded once per suite as a host loads
// it, each starting with a fresh recording host.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "plugin_library.h"

class LoadedPluginTest : public testing::Test {
public:
    inline static std::unique_ptr<PluginLibrary> library;

protected:
    static void SetUpTestSuite() { library = std::make_unique<PluginLibrary>(pluginPath()); }
    static void TearDownTestSuite() { library.reset(); }
    void SetUp() override {
        ASSERT_TRUE(library->loaded()) << "cannot load " << pluginPath();
        recordingHost() = RecordingHost{};
    }
};
