#pragma once

// Marks a function whose block loops the build also compiles for processors with AVX: the
// loader picks that copy where the processor has it, the plain x86-64 copy elsewhere. Both
// come from the same source with the same operations in the same order, so they give the same
// bits; the AVX copy's three-operand instructions spare the register copies that two-operand
// SSE needs.
//
// It goes on the definition, in the .cpp file: on a declaration every caller's file would emit
// a resolver that cannot reach the copies. What the marked function calls out of line runs in
// its baseline copy, so the helpers of its loops are made inline (always_inline or flatten).
#if BRASSWICK_CLONES_FOR_AVX && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRASSWICK_BLOCK_LOOPS __attribute__((target_clones("avx", "default")))
#else
#define BRASSWICK_BLOCK_LOOPS
#endif
