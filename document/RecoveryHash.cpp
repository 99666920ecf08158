#include "RecoveryHash.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace {

constexpr std::uint64_t PRIME1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t PRIME2 = 0xC2B2AE3D27D4EB4FULL;

std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
    acc += input * PRIME2;
    acc = (acc << 31) | (acc >> 33);
    return acc * PRIME1;
}

} // namespace

// Four lanes keep up with memory where the standard library's byte hash takes 21 ms for a
// thousand 1024 × 1024 frames (the bench). The bytes are a multiple of 32 in every frame but
// the smallest, whose tail goes through std::hash.
std::uint64_t HashRecoveryPicture(const std::uint8_t* bits, std::size_t size) {
    const std::size_t whole = size / 32 * 32;
    std::uint64_t lane[4] = {PRIME1 + PRIME2, PRIME2, 0, 0 - PRIME1};
    for (std::size_t at = 0; at < whole; at += 32)
        for (int i = 0; i < 4; ++i) {
            std::uint64_t word;
            std::memcpy(&word, bits + at + 8 * static_cast<std::size_t>(i), sizeof word);
            lane[i] = Round(lane[i], word);
        }
    std::uint64_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bits + whole), size - whole));
    for (const std::uint64_t value : lane)
        hash = Round(hash ^ Round(0, value), size) * PRIME1;
    return hash;
}
