// Test programs take --vectors=DIR (the reference vectors) and, for the tests
// that load the built library, --plugin=PATH; any other --name=value is kept
// for testOption.
//
// Run with VASKEL2_KERNEL set (as ctest does for each kernel), the plug-in
// runs that kernel; where this processor cannot run it the plug-in ignores
// the variable, and every test is skipped rather than run on another kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dsp/kernels.h"
#include "test_options.h"
#include "test_vectors.h"

namespace {

class ForcedKernel : public testing::Environment {
public:
    void SetUp() override {
        const char* requested = std::getenv("VASKEL2_KERNEL");
        if (!requested) return;
        for (dsp::Kernel k :
             {dsp::Kernel::PerSample, dsp::Kernel::Sse2, dsp::Kernel::Avx, dsp::Kernel::Avx512})
            if (std::strcmp(requested, dsp::kernelName(k)) == 0 && dsp::kernelAvailable(k)) return;
        GTEST_SKIP() << "VASKEL2_KERNEL=" << requested
                     << ": that kernel is not available here, so every test is skipped";
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ForcedKernel);
    readTestOptions(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--vectors=", 10) == 0)
            vectorsDirectory() = hostPath(argv[i] + 10);
    return RUN_ALL_TESTS();
}
