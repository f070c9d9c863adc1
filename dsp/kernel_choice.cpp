#include "dsp/kernels.h"

namespace dsp {

namespace {

bool processorHasAvx() {
#if defined(VASKEL2_AVX_KERNEL)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

// Asked once, when the library loads: a function's own static would be
// guarded on its first call, and on Windows that guard locks, and allocates
// its mutex, on the audio thread.
const bool kProcessorHasAvx = processorHasAvx();

}  // namespace

bool kernelAvailable(Kernel kernel) {
    return kernel != Kernel::Avx || kProcessorHasAvx;
}

Kernel fastestKernel() {
    return kernelAvailable(Kernel::Avx) ? Kernel::Avx : Kernel::Sse2;
}

}  // namespace dsp
