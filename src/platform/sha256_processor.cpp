// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 with the SHA extensions of x86-64 processors. The function that uses them is
// compiled for them alone (a target attribute), so that the rest of the program runs on any
// x86-64 processor, and is called only when the processor says it has them.

#include "platform/sha256_blocks.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define KOLMAR_SHA256_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace kolmar::platform::sha256_blocks {

#ifdef KOLMAR_SHA256_X86

bool processorHasShaInstructions() {
    static const bool present = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
        const bool ssse3 = (ecx & (1u << 9)) != 0;
        const bool sse41 = (ecx & (1u << 19)) != 0;
        if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
        const bool sha = (ebx & (1u << 29)) != 0;
        return ssse3 && sse41 && sha;
    }();
    return present;
}

__attribute__((target("sha,sse4.1,ssse3"))) void compressByProcessor(std::uint32_t* state, const std::uint8_t* data,
                                                                      std::size_t blocks) {
    // The instructions keep the eight words as ABEF and CDGH; the message words are big-endian.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
    __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        // Four words of the message schedule each, words 4k to 4k + 3 in message[k % 4].
        __m128i message[4];
        for (int k = 0; k < 4; ++k)
            message[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k)), byteOrder);
        for (int k = 0; k < 16; ++k) {
            __m128i words = _mm_add_epi32(message[k % 4],
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * k)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
            words = _mm_shuffle_epi32(words, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
            if (k < 12) {
                // Words 4k + 16 to 4k + 19 from words 4k to 4k + 15, in the place of words 4k to 4k + 3.
                __m128i next = _mm_sha256msg1_epu32(message[k % 4], message[(k + 1) % 4]);
                next = _mm_add_epi32(next, _mm_alignr_epi8(message[(k + 3) % 4], message[(k + 2) % 4], 4));
                message[k % 4] = _mm_sha256msg2_epu32(next, message[(k + 3) % 4]);
            }
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#else

bool processorHasShaInstructions() { return false; }

void compressByProcessor(std::uint32_t* state, const std::uint8_t* data, std::size_t blocks) {
    compressPortably(state, data, blocks);
}

#endif

}  // namespace kolmar::platform::sha256_blocks
