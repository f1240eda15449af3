#pragma once
// Regions of a source file compiled for one instruction set, whatever the rest of the file is
// built for: the mixers' code between SONOMERGE_BEGIN_... and SONOMERGE_END_TARGET.

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#define SONOMERGE_BEGIN_AVX2 _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define SONOMERGE_BEGIN_AVX512BW \
    _Pragma("clang attribute push(__attribute__((target(\"avx512bw\"))), apply_to = function)")
#define SONOMERGE_BEGIN_AVX512GFNI \
    _Pragma("clang attribute push(__attribute__((target(\"avx512bw,gfni\"))), apply_to = function)")
#define SONOMERGE_END_TARGET _Pragma("clang attribute pop")
#else
#define SONOMERGE_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define SONOMERGE_BEGIN_AVX512BW _Pragma("GCC push_options") _Pragma("GCC target(\"avx512bw\")")
#define SONOMERGE_BEGIN_AVX512GFNI _Pragma("GCC push_options") _Pragma("GCC target(\"avx512bw,gfni\")")
#define SONOMERGE_END_TARGET _Pragma("GCC pop_options")
#endif
#endif
