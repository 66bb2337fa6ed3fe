#pragma once

namespace Kesto::DataStorage {

// 1 when the processor has everything the vector conversion kernels use (FPU, CMOV,
// MMX, FXSR, SSE, SSE2), else 0. Probed once per process.
int cpuSupportsSimdLevel();

} // namespace Kesto::DataStorage
