// The LV2 bundle as a host loads it: a lilv world over LV2_PATH, the plug-in
// found by its URI, and instances made and driven through its descriptor.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <string>

#include "random_session.h"

class Lv2World {
public:
    Lv2World();  // loads every bundle on LV2_PATH
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world() const { return lilvWorld; }
    // The plug-in of that URI, or null.
    const LilvPlugin* find(const std::string& uri) const;
    // A node of this world, freed with it.
    const LilvNode* uri(const char* text);
    // The index of the plug-in's port of that symbol (a test failure if none).
    uint32_t portIndex(const LilvPlugin* plugin, const char* symbol);

private:
    LilvWorld* lilvWorld;
    static constexpr int kMaxNodes = 32;
    LilvNode* nodes[kMaxNodes] = {};
    int nodeCount = 0;
};

// One instance, activated as a host does before the first run; its audio ports
// are connected before every run (as Ardour does), its controls once.
class Lv2Instance : public ProcessingSubject {
public:
    Lv2Instance(Lv2World& world, const LilvPlugin* plugin, double sampleRate);
    ~Lv2Instance() override;
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool valid() const { return instance != nullptr; }
    LilvInstance* get() const { return instance; }
    void activate() { lilv_instance_activate(instance); }
    void run(const float* const* inputs, float* const* outputs, uint32_t frames);

    // The rate is fixed at instantiation: the session must not change it.
    void setSampleRate(float rate) override;
    void setParameters(float lowpass, float hipass) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    // LV2 audio is 32-bit only: the session must not ask for 64-bit blocks.
    void process(double** inputs, double** outputs, int32_t frames) override;

private:
    LilvInstance* instance = nullptr;
    uint32_t audioIn[2] = {}, audioOut[2] = {};
    float lowpass = 1.0f, hipass = 0.0f;
};
