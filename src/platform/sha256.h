// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SHA-256 hash of FIPS 180-4 (the Secure Hash Standard), computed by the program itself so
// that every build sums alike without a library of the system.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kolmar::platform {

// How a sum's blocks are compressed: with the processor's SHA instructions where it has them
// (else in portable code), or always in portable code. Both give the same sums.
enum class Sha256Way { Fastest, Portable };

// A SHA-256 sum built from the bytes given to it, in order.
class Sha256 {
public:
    explicit Sha256(Sha256Way way = Sha256Way::Fastest);

    // Whether Sha256Way::Fastest uses the processor's SHA instructions on this machine.
    static bool usesProcessorInstructions();

    void update(const void* bytes, std::size_t count);
    // The sum of everything given so far, as 64 lower-case hexadecimal digits; more bytes may
    // be given afterwards.
    std::string hex() const;

private:
    void compressBlocks(const std::uint8_t* data, std::size_t blocks);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};  // the bytes of a block not yet complete
    std::size_t pendingCount_ = 0;
    std::uint64_t totalBytes_ = 0;
    bool byProcessor_;
};

}  // namespace kolmar::platform
