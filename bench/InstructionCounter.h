#pragma once
// Marks the measured loop of a benchmark for callgrind. The machine the
// benchmarks run on is shared and its times are noisy; callgrind's instruction
// counts repeat from run to run, so a change in cost shows even when the clock
// cannot tell. Run, for example:
//   valgrind --tool=callgrind --collect-atstart=no bench/garden_zombies_bench --benchmark_filter=/1000
// and divide the "Collected" figure by the iteration count. Outside valgrind
// the marks cost nothing.
#include <valgrind/callgrind.h>

namespace hw::bench {

/// Counts instructions only while it lives.
class InstructionCounter {
 public:
  InstructionCounter() { CALLGRIND_TOGGLE_COLLECT; }
  ~InstructionCounter() { CALLGRIND_TOGGLE_COLLECT; }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;
};

}  // namespace hw::bench
