// A small persistent worker pool that splits a range of work across the
// machine's cores. Used by the pixel transfers and by pixel kernels.
#pragma once

#include <cstdint>
#include <functional>

namespace pictora {

// Runs Body(Begin, End) over consecutive sub-ranges covering [0, Count), each
// at least MinChunk long (except when Count itself is smaller), on up to
// ParallelThreadCount() threads; the calling thread takes one share. Returns
// when every sub-range has run. The first exception thrown by any sub-range is
// rethrown here after all of them finished.
//
// Small work (Count < 2 * MinChunk), a call made from inside a running Body
// (nested), and a call while another thread's ParallelFor occupies the pool
// all run inline on the calling thread, as one Body(0, Count) call.
void ParallelFor(int64_t Count, int64_t MinChunk, const std::function<void(int64_t Begin, int64_t End)>& Body);

// Threads ParallelFor uses at most (the caller included): the hardware's
// concurrency, capped at 8, unless limited by SetParallelThreadCount.
int ParallelThreadCount();
// Limits the threads of later calls (1: everything inline); values above the
// pool's size are capped. Meant for tests and benchmarks.
void SetParallelThreadCount(int Count);

// True while the calling thread runs inside a ParallelFor body.
bool InParallelBody();

}  // namespace pictora
