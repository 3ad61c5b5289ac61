// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sha256.h"

#include <algorithm>
#include <cstring>

#include "platform/sha256_blocks.h"

namespace kolmar::platform {

namespace {

// The first 32 bits of the fractional parts of the square roots of the first 8 primes
// (FIPS 180-4, 5.3.3).
constexpr std::array<std::uint32_t, 8> kInitialState = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

}  // namespace

Sha256::Sha256(Sha256Way way)
    : state_(kInitialState), byProcessor_(way == Sha256Way::Fastest && usesProcessorInstructions()) {}

bool Sha256::usesProcessorInstructions() { return sha256_blocks::processorHasShaInstructions(); }

void Sha256::compressBlocks(const std::uint8_t* data, std::size_t blocks) {
    if (blocks == 0) return;
    if (byProcessor_)
        sha256_blocks::compressByProcessor(state_.data(), data, blocks);
    else
        sha256_blocks::compressPortably(state_.data(), data, blocks);
}

void Sha256::update(const void* bytes, std::size_t count) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    totalBytes_ += count;
    if (pendingCount_ > 0) {
        const std::size_t taken = std::min(count, pending_.size() - pendingCount_);
        std::memcpy(pending_.data() + pendingCount_, data, taken);
        pendingCount_ += taken;
        data += taken;
        count -= taken;
        if (pendingCount_ < pending_.size()) return;
        compressBlocks(pending_.data(), 1);
        pendingCount_ = 0;
    }
    const std::size_t blocks = count / 64;
    compressBlocks(data, blocks);
    data += blocks * 64;
    count -= blocks * 64;
    if (count > 0) std::memcpy(pending_.data(), data, count);
    pendingCount_ = count;
}

std::string Sha256::hex() const {
    // The padding of FIPS 180-4, 5.1.1 (a 1 bit, zeros, the length in bits) on a copy, so that
    // this sum stays open for more bytes.
    Sha256 copy = *this;
    const std::uint64_t bits = totalBytes_ * 8;
    std::uint8_t padding[72] = {0x80};
    const std::size_t zeros = (pendingCount_ < 56 ? 56 : 120) - pendingCount_;
    for (int i = 0; i < 8; ++i) padding[zeros + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    copy.update(padding, zeros + 8);

    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (std::uint32_t word : copy.state_)
        for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xF];
    return text;
}

}  // namespace kolmar::platform
