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

}  // namespace

bool kernelAvailable(Kernel kernel) {
    static const bool avx = processorHasAvx();
    return kernel != Kernel::Avx || avx;
}

Kernel fastestKernel() {
    return kernelAvailable(Kernel::Avx) ? Kernel::Avx : Kernel::Sse2;
}

}  // namespace dsp
