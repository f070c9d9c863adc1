/*
 * Wraps lilv so that tests can find a plug-in and run it as a ProcessingSubject. Lv2World owns the
 * lilv world and the nodes handed out by uri(); Lv2Instance uses it during construction to look up
 * port indexes, then activates. After that, setParameters stores the controls and each run
 * connects the audio buffers before processing.
 */
#include "lv2_host.h"

#include <gtest/gtest.h>

Lv2World::Lv2World() : lilvWorld(lilv_world_new()) {
    lilv_world_load_all(lilvWorld);
}

Lv2World::~Lv2World() {
    // Nodes belong to the world, so they go before it.
    for (int i = 0; i < nodeCount; ++i) lilv_node_free(nodes[i]);
    lilv_world_free(lilvWorld);
}

const LilvPlugin* Lv2World::find(const std::string& text) const {
    LilvNode* node = lilv_new_uri(lilvWorld, text.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), node);
    lilv_node_free(node);
    return plugin;
}

const LilvNode* Lv2World::uri(const char* text) {
    // Each call takes a slot, even for a repeated URI; once all 32 are used the result is null.
    if (nodeCount == kMaxNodes) return nullptr;
    return nodes[nodeCount++] = lilv_new_uri(lilvWorld, text);
}

uint32_t Lv2World::portIndex(const LilvPlugin* plugin, const char* symbol) {
    LilvNode* node = lilv_new_string(lilvWorld, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
    lilv_node_free(node);
    // EXPECT_NE does not stop the test, so a missing port is reported and 0 returned, which can
    // also be a real index.
    EXPECT_NE(port, nullptr) << "no port " << symbol;
    return port ? lilv_port_get_index(plugin, port) : 0;
}

Lv2Instance::Lv2Instance(Lv2World& world, const LilvPlugin* plugin, double sampleRate) {
    // Either early return leaves instance null, which valid() reports and the destructor accepts.
    if (!plugin) return;
    instance = lilv_plugin_instantiate(plugin, sampleRate, nullptr);
    if (!instance) return;
    audioIn[0] = world.portIndex(plugin, "left_in");
    audioIn[1] = world.portIndex(plugin, "right_in");
    audioOut[0] = world.portIndex(plugin, "left_out");
    audioOut[1] = world.portIndex(plugin, "right_out");
    // The plug-in keeps these addresses, so the controls are members and the object cannot be
    // copied.
    lilv_instance_connect_port(instance, world.portIndex(plugin, "lowpass"), &lowpass);
    lilv_instance_connect_port(instance, world.portIndex(plugin, "hipass"), &hipass);
    activate();
}

Lv2Instance::~Lv2Instance() {
    if (!instance) return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void Lv2Instance::run(const float* const* inputs, float* const* outputs, uint32_t frames) {
    if (!instance) {
        ADD_FAILURE() << "no instance to run";
        return;
    }
    for (int ch = 0; ch < 2; ++ch) {
        // The const_cast is needed because lilv takes a plain void* for inputs and outputs alike.
        lilv_instance_connect_port(instance, audioIn[ch], const_cast<float*>(inputs[ch]));
        lilv_instance_connect_port(instance, audioOut[ch], outputs[ch]);
    }
    lilv_instance_run(instance, frames);
}

void Lv2Instance::setSampleRate(float) {
    ADD_FAILURE() << "an LV2 instance's rate is fixed";
}

void Lv2Instance::setParameters(float newLowpass, float newHipass) {
    // No lilv call is needed: the connected control ports point at these members, so the next run
    // sees the new values.
    lowpass = newLowpass;
    hipass = newHipass;
}

void Lv2Instance::process(float** inputs, float** outputs, int32_t frames) {
    run(inputs, outputs, static_cast<uint32_t>(frames));
}

void Lv2Instance::process(double**, double**, int32_t) {
    ADD_FAILURE() << "LV2 audio ports carry 32-bit samples only";
}
