// A processing subject whose buffers end where a page the process may not
// touch begins, as a host's buffers can: any read or write past a block's
// last frame faults. It copies each block's inputs there, has the subject
// it wraps process them (in place, crossed or apart, as it was asked), and
// copies the outputs back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "random_session.h"

// Room at the end of an inaccessible page's predecessor for up to `bytes`.
class PageEndRegion {
public:
    explicit PageEndRegion(size_t bytes);
    ~PageEndRegion();
    PageEndRegion(const PageEndRegion&) = delete;
    PageEndRegion& operator=(const PageEndRegion&) = delete;

    // The last `bytes` of the accessible part.
    void* last(size_t bytes) const { return end - bytes; }
    bool ready() const { return base != nullptr; }

private:
    char* base = nullptr;
    char* end = nullptr;
    size_t mapped = 0;
};

class PageEndSubject : public ProcessingSubject {
public:
    static constexpr int kMaxFrames = 8192;

    explicit PageEndSubject(ProcessingSubject& inner) : inner(inner) {}
    bool ready() const;

    void setSampleRate(float rate) override { inner.setSampleRate(rate); }
    void setParameters(float lowpass, float hipass) override {
        inner.setParameters(lowpass, hipass);
    }
    void process(float** inputs, float** outputs, int32_t frames) override;
    void process(double** inputs, double** outputs, int32_t frames) override;

private:
    template <class T>
    void run(T** inputs, T** outputs, int32_t frames);

    ProcessingSubject& inner;
    // Inputs left and right, then outputs left and right.
    PageEndRegion regions[4] = {PageEndRegion(kMaxFrames * sizeof(double)),
                                PageEndRegion(kMaxFrames * sizeof(double)),
                                PageEndRegion(kMaxFrames * sizeof(double)),
                                PageEndRegion(kMaxFrames * sizeof(double))};
};
