// IAudioProcessor: stereo in and out only, both sample sizes, and process,
// which runs the block in pieces at the host's sample-accurate parameter
// points.
#include "core/parameters.h"
#include "core/run_block.h"
#include "core/run_in_pieces.h"
#include "core/tail.h"
#include "host/float_mode_guard.h"
#include "vst3/parameter_points.h"
#include "vst3/plugin.h"

namespace vst3 {

namespace {

bool isStereoPair(const SpeakerArrangement* inputs, int32 numIns, const SpeakerArrangement* outputs,
                  int32 numOuts) {
    return numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == kStereo &&
           outputs[0] == kStereo;
}

template <class Sample>
Sample** channelsOf(const AudioBusBuffers& bus);
template <>
float** channelsOf<float>(const AudioBusBuffers& bus) {
    return bus.channelBuffers32;
}
template <>
double** channelsOf<double>(const AudioBusBuffers& bus) {
    return bus.channelBuffers64;
}

// Both channels of the first bus, or null where the host gives no stereo
// pair of buffers there.
template <class Sample>
Sample* const* stereoChannels(const AudioBusBuffers* buses, int32 count) {
    if (!buses || count < 1 || buses[0].numChannels < 2) return nullptr;
    Sample* const* channels = channelsOf<Sample>(buses[0]);
    if (!channels || !channels[0] || !channels[1]) return nullptr;
    return channels;
}

}  // namespace

// Anything but one stereo input and one stereo output is refused, and stereo
// is kept: the nearest arrangement there is.
tresult PLUGIN_API Plugin::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                              SpeakerArrangement* outputs, int32 numOuts) {
    return isStereoPair(inputs, numIns, outputs, numOuts) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Plugin::getBusArrangement(BusDirection dir, int32 index,
                                             SpeakerArrangement* arr) {
    if (!arr || index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
    *arr = kStereo;
    return kResultTrue;
}

tresult PLUGIN_API Plugin::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                              : kResultFalse;
}

uint32 PLUGIN_API Plugin::getLatencySamples() {
    return 0;
}

tresult PLUGIN_API Plugin::setupProcessing(ProcessSetup* setup) {
    FloatModeGuard guard;
    if (!setup) return kInvalidArgument;
    if (canProcessSampleSize(setup->symbolicSampleSize) != kResultTrue) return kResultFalse;
    setupSampleSize = setup->symbolicSampleSize;
    sampleRate.store(core::hostFloat(setup->sampleRate), std::memory_order_relaxed);
    return kResultOk;
}

// Nothing starts or stops with it.
tresult PLUGIN_API Plugin::setProcessing(TBool) {
    return kResultOk;
}

// No storage, no lock, no system call: the audio thread's. A block of a
// sample size we lack or of a negative length is refused whole: its
// parameter changes do not apply and nothing of it is written, so a host
// that sees the error finds everything as it was.
tresult PLUGIN_API Plugin::process(ProcessData* data) {
    FloatModeGuard guard;
    if (!data || data->numSamples < 0 ||
        canProcessSampleSize(data->symbolicSampleSize) != kResultTrue)
        return kInvalidArgument;
    if (data->symbolicSampleSize == kSample64) {
        if (!runPlainBlock<double>(*data)) processBuses<double>(*data);
    } else {
        if (!runPlainBlock<float>(*data)) processBuses<float>(*data);
    }
    return kResultOk;
}

// The block hosts send nearly always: samples, no parameter change, stereo
// buffers on both buses. It runs whole, as the VST 2 record runs a block,
// asking the host no more than the count of changes. False where the block
// is not of this kind (nothing then has changed).
template <class Sample>
bool Plugin::runPlainBlock(ProcessData& data) {
    if (data.numSamples == 0) return false;
    IParameterChanges* changes = data.inputParameterChanges;
    if (changes && changes->getParameterCount() > 0) return false;
    Sample* const* outputs = stereoChannels<Sample>(data.outputs, data.numOutputs);
    const Sample* const* inputs = stereoChannels<Sample>(data.inputs, data.numInputs);
    if (!inputs || !outputs) return false;
    core::runBlock(signal, sampleRate.load(std::memory_order_relaxed), values.processor.load(),
                   inputs, outputs, static_cast<uint32_t>(data.numSamples));
    data.outputs[0].silenceFlags = 0;
    return true;
}

// Any other block: changes, missing buffers, 0 samples. Without stereo
// outputs only the parameter changes apply; without stereo inputs the block
// runs on silence. Kept out of line, so that the plain block's path saves
// and sets up no more than it uses.
template <class Sample>
[[gnu::noinline]] void Plugin::processBuses(ProcessData& data) {
    Sample* const* outputs = stereoChannels<Sample>(data.outputs, data.numOutputs);
    const Sample* const* inputs = stereoChannels<Sample>(data.inputs, data.numInputs);
    ParameterPoints points(data.inputParameterChanges, values);
    core::runInPieces(signal, sampleRate.load(std::memory_order_relaxed), values.processor, points,
                      inputs, outputs, static_cast<uint32_t>(data.numSamples));
    if (outputs) data.outputs[0].silenceFlags = 0;
}

uint32 PLUGIN_API Plugin::getTailSamples() {
    FloatModeGuard guard;
    const uint32_t frames =
        core::tailFrames(sampleRate.load(std::memory_order_relaxed), values.processor.load());
    if (frames == core::kInfiniteTail) return kInfiniteTail;
    return frames == 0 ? kNoTail : frames;
}

}  // namespace vst3
