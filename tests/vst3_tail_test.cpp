// The tail the processor reports: the core's for the processor's own values
// (as parameter points set them, unclamped) at the rate setupProcessing
// gave; none while both cascades are off, infinite for a hipass that
// diverges. The controller's values do not move it.
#include <gtest/gtest.h>

#include "core/parameters.h"
#include "core/tail.h"
#include "stereo_buffers.h"
#include "vst3_fixture.h"

using namespace vst3;

TEST_F(Vst3Test, TailSamplesAreTheCoresForTheProcessorsValues) {
    const struct {
        double rate, lowpass, hipass;
    } cases[] = {{44100, 1.0, 0.0}, {48000, 0.3, 0.6},    {96000, 0.05, 0.0}, {22050, 1.0, 0.9},
                 {44100, 1.0, 1.5}, {192000, 0.002, 0.2}, {48000, 0.7, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowpass << ", " << c.hipass << " at " << c.rate);
        auto fx = vst3Instance(1, c.rate);
        StereoBuffers b(1);
        fx->process(b.fin, b.fout, 0, {{0, 0, c.lowpass}, {0, 1, c.hipass}});
        core::Settings settings;
        settings.lowpass = float(c.lowpass);
        settings.hipass = float(c.hipass);
        const uint32_t frames = core::tailFrames(float(c.rate), settings);
        const uint32 wanted = frames == core::kInfiniteTail ? kInfiniteTail
                              : frames == 0                 ? kNoTail
                                                            : frames;
        EXPECT_EQ(fx->processor->getTailSamples(), wanted);
        fx->controller->setParamNormalized(0, 0.5);
        fx->controller->setParamNormalized(1, 0.5);
        EXPECT_EQ(fx->processor->getTailSamples(), wanted);
    }
    auto fx = vst3Instance(1);
    EXPECT_EQ(fx->processor->getTailSamples(), kNoTail) << "at the defaults both cascades are off";
    StereoBuffers b(1);
    fx->process(b.fin, b.fout, 0, {{0, 1, 1.5}});
    EXPECT_EQ(fx->processor->getTailSamples(), kInfiniteTail);
}
