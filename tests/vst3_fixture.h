// Tests of the VST 3 bundle (--vst3=PATH), which compare it with the VST 2
// library (--plugin=PATH) where they can: each test loads the module afresh
// as a host does, and at its end every reference to the factory and to the
// host context must have been given back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effect_record.h"
#include "loaded_plugin.h"
#include "vst3_host.h"

class Vst3Test : public LoadedPluginTest {
protected:
    std::unique_ptr<Vst3Module> module;
    HostApplication host;

    void SetUp() override {
        LoadedPluginTest::SetUp();
        module = std::make_unique<Vst3Module>(vst3BundlePath());
        ASSERT_TRUE(module->library().loaded()) << "cannot load " << module->binaryPath();
        ASSERT_TRUE(module->entered()) << "the entry function refused";
        ASSERT_NE(module->factory(), nullptr) << "no IPluginFactory3";
    }
    void TearDown() override {
        if (module && module->factory()) {
            EXPECT_EQ(module->releaseFactory(), 0u) << "references to the factory left";
        }
        module.reset();
        EXPECT_EQ(host.references(), 1u) << "references to the host context left";
    }

    // Both formats' instances drawn from the same generator state.
    std::unique_ptr<Vst3Instance> vst3Instance(uint32_t seed, double rate = 44100.0) {
        std::srand(seed);
        auto instance = std::make_unique<Vst3Instance>(*module, host, rate);
        EXPECT_TRUE(instance->valid());
        return instance;
    }
    std::unique_ptr<EffectRecord> vst2Instance(uint32_t seed, float rate = 44100.0f) {
        std::srand(seed);
        auto instance = std::make_unique<EffectRecord>(*library);
        EXPECT_NE(instance->get(), nullptr);
        instance->setSampleRate(rate);
        return instance;
    }

    // The class ID of the factory's one class.
    std::vector<char> classId() {
        vst3::PClassInfo info{};
        EXPECT_EQ(module->factory()->getClassInfo(0, &info), vst3::kResultOk);
        return std::vector<char>(info.cid, info.cid + 16);
    }
    // A new object of the class as the interface asked for (null if refused).
    template <class Interface>
    Interface* create() {
        void* made = nullptr;
        module->factory()->createInstance(classId().data(), Interface::iid.bytes, &made);
        return static_cast<Interface*>(made);
    }
};
