// The audio of one fuzzed VST 3 block as a host lays it out: a pool of
// channel buffers of exactly the block's length, and for each direction the
// bus array the plug-in gets, whose channel pointers name pool buffers or
// none. The layout may be separate, in place, crossed or anything else, a
// bus may be silent (no sample pointers), malformed (too few channels, no
// channel array) or missing, and there may be a bus too many. The twins get
// copies of the pool: the mirror, which the twin processes, and the buffers
// as they were, which the resting twins process.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/hostile_input.h"
#include "vst3/vst3_abi.h"

namespace fuzzhost {

using namespace vst3;

inline void setChannels(AudioBusBuffers& bus, float** channels) {
    bus.channelBuffers32 = channels;
}
inline void setChannels(AudioBusBuffers& bus, double** channels) {
    bus.channelBuffers64 = channels;
}

template <typename Sample>
struct Block {
    static constexpr int kPoolBuffers = 5;
    using Buffer = std::unique_ptr<Sample[]>;
    using Pool = std::vector<Buffer>;
    struct Bus {
        int32 channels = 2;
        bool nullArray = false;
        std::vector<int> buffer;  // per channel pointer: a pool index, or -1
    };
    struct Direction {
        int32 count = 1;
        bool nullArray = false;
        std::vector<Bus> buses;
    };

    int frames = 0;  // of each buffer: the block's length, or 0
    Pool pool, mirror, before;
    Direction dirs[2];
    // What the plug-in gets, and a copy of the bus records to compare with.
    std::unique_ptr<AudioBusBuffers[]> busArrays[2];
    std::vector<std::unique_ptr<Sample*[]>> channelArrays;
    std::vector<AudioBusBuffers> busCopies[2];

    explicit Block(FuzzedDataProvider& in, int length) : frames(length) {
        planBuses(in);
        fillPool(in);
        layBuses(in);
    }

    // The main bus's two channels, if it has them.
    bool stereo(int dir) const {
        const Direction& d = dirs[dir];
        if (d.count < 1 || d.nullArray || d.buses.empty()) return false;
        const Bus& b = d.buses[0];
        return b.channels >= 2 && !b.nullArray && b.buffer[0] >= 0 && b.buffer[1] >= 0;
    }

    // The main bus's channels in a pool of the same layout, or silence.
    void channelsIn(Pool& buffers, int dir, Sample* const silence[2], Sample** channels) const {
        for (int c = 0; c < 2; ++c)
            channels[c] = stereo(dir) ? buffers[dirs[dir].buses[0].buffer[c]].get() : silence[c];
    }

    bool sameAsMirror() const {
        for (int i = 0; i < kPoolBuffers; ++i)
            if (std::memcmp(pool[i].get(), mirror[i].get(), sizeof(Sample) * frames) != 0)
                return false;
        return true;
    }

    // Input bus records are never written; output ones only in their flags,
    // and only by a block that ran.
    bool recordsKept(bool ran) const {
        for (int dir = 0; dir < 2; ++dir)
            for (size_t i = 0; i < busCopies[dir].size(); ++i) {
                const AudioBusBuffers& now = busArrays[dir][i];
                const AudioBusBuffers& was = busCopies[dir][i];
                if (now.numChannels != was.numChannels ||
                    now.channelBuffers32 != was.channelBuffers32)
                    return false;
                if (now.silenceFlags != was.silenceFlags && !(dir == 1 && ran)) return false;
            }
        return true;
    }

private:
    // Channels: separate, in place, crossed, or any pool buffers (or none);
    // then each direction's shape.
    void planBuses(FuzzedDataProvider& in) {
        static const int kLayouts[3][4] = {{0, 1, 2, 3}, {0, 1, 0, 1}, {0, 1, 1, 0}};
        int channel[4];
        const int layout = in.ConsumeIntegralInRange(0, 3);
        for (int c = 0; c < 4; ++c) channel[c] = layout < 3 ? kLayouts[layout][c] : anyBuffer(in);
        for (int dir = 0; dir < 2; ++dir) planDirection(in, dirs[dir], channel + 2 * dir);
    }

    static int anyBuffer(FuzzedDataProvider& in) {
        return in.ConsumeIntegralInRange(-1, kPoolBuffers - 1);
    }

    static void planDirection(FuzzedDataProvider& in, Direction& d, const int channel[2]) {
        Bus main;
        main.buffer = {channel[0], channel[1]};
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0:  // no sample pointers: an inactive or silent bus
                main.buffer = {-1, -1};
                break;
            case 1:
                main.nullArray = true;
                break;
            case 2:  // fewer or more channels than a stereo bus has
                main.channels = in.ConsumeIntegralInRange(-1, 4);
                main.buffer.resize(main.channels > 0 ? main.channels : 0, -1);
                for (int& i : main.buffer)
                    if (i < 0) i = anyBuffer(in);
                break;
            case 3:  // no bus, a bus too many, or a lying count
                d.count = in.ConsumeIntegralInRange(-1, 2);
                d.nullArray = in.ConsumeBool();
                break;
            default:
                break;
        }
        if (d.nullArray) return;
        for (int32 i = 0; i < d.count; ++i) {
            d.buses.push_back(main);
            if (i == 0) continue;
            d.buses.back() = Bus{};
            d.buses.back().buffer = {anyBuffer(in), -1};
        }
    }

    static Buffer copyOf(const Buffer& from, int frames) {
        Buffer to(new Sample[frames]);
        std::memcpy(to.get(), from.get(), sizeof(Sample) * frames);
        return to;
    }

    void fillPool(FuzzedDataProvider& in) {
        for (int i = 0; i < kPoolBuffers; ++i) {
            pool.emplace_back(new Sample[frames]);
            fillSamples(in, pool.back().get(), frames);
            mirror.push_back(copyOf(pool.back(), frames));
            before.push_back(copyOf(pool.back(), frames));
        }
    }

    void layBuses(FuzzedDataProvider& in) {
        for (int dir = 0; dir < 2; ++dir) {
            const Direction& d = dirs[dir];
            if (d.nullArray) continue;
            busArrays[dir].reset(new AudioBusBuffers[d.buses.size()]);
            for (size_t i = 0; i < d.buses.size(); ++i) layBus(in, d.buses[i], busArrays[dir][i]);
            busCopies[dir].assign(busArrays[dir].get(), busArrays[dir].get() + d.buses.size());
        }
    }

    void layBus(FuzzedDataProvider& in, const Bus& bus, AudioBusBuffers& record) {
        record = AudioBusBuffers{};
        record.numChannels = bus.channels;
        record.silenceFlags = in.ConsumeIntegral<uint64_t>();
        channelArrays.emplace_back(bus.nullArray ? nullptr : new Sample*[bus.buffer.size()]);
        Sample** pointers = channelArrays.back().get();
        for (size_t c = 0; pointers && c < bus.buffer.size(); ++c)
            pointers[c] = bus.buffer[c] < 0 ? nullptr : pool[bus.buffer[c]].get();
        setChannels(record, pointers);
    }
};

// A copy of a pool, for a twin of its own.
template <typename Sample>
typename Block<Sample>::Pool copyOfPool(const typename Block<Sample>::Pool& from, int frames) {
    typename Block<Sample>::Pool to;
    for (const auto& buffer : from) {
        to.emplace_back(new Sample[frames]);
        std::memcpy(to.back().get(), buffer.get(), sizeof(Sample) * frames);
    }
    return to;
}

}  // namespace fuzzhost
