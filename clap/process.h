// Processing and the parameter flush of one instance. Audio thread (flush:
// the main thread while inactive): no allocation, lock or system call.
#pragma once

#include "clap/clap_abi.h"
#include "clap/instance.h"

namespace clapfx {

// One block: the first input and output port, two channels each, with the
// parameter events of the block applied at their frames.
//   - Output and input both 64-bit (data64) run the 64-bit path; both 32-bit
//     (data32), the 32-bit path. Where the widths differ, the output's width
//     decides the path and the input is converted to it (exactly to double,
//     to the nearest float), a piece of kScratchFrames at a time.
//   - No usable input (no port, fewer than two channels, a null pointer)
//     runs the block on silence.
//   - No usable output: nothing is written and the signal does not move; the
//     events still apply, and the answer is CLAP_PROCESS_ERROR.
//   - 0 frames apply the events and write nothing, whatever the buffers.
// Otherwise CLAP_PROCESS_CONTINUE: the output is never digital silence (near
// silence becomes noise), so the host must keep calling. The output port's
// constant_mask is set to 0 whenever there is an output port. Runs in the
// default floating-point mode and gives the host's back.
clap_process_status processBlock(Instance& instance, const clap_process* process);

// Applies every parameter value event of the list (which may be null) at once.
void flushEvents(Instance& instance, const clap_input_events* in);

}  // namespace clapfx
