// A canonical PCM WAV file built in memory: a sine tone, 16-bit, for tests that need a sound
// file without an encoder.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::uint8_t> MakeWavBytes(int channels, int rate, int frames,
                                              double frequency = 440.0) {
    std::vector<std::uint8_t> out;
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    auto text = [&out](const std::string& s) { out.insert(out.end(), s.begin(), s.end()); };
    const auto data = static_cast<std::uint32_t>(frames * channels * 2);
    text("RIFF");
    put(36 + data, 4);
    text("WAVEfmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    text("data");
    put(data, 4);
    const double step = 2 * 3.14159265358979 * frequency / rate;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // Each further channel at half the amplitude of the one before, to tell them apart.
            const double amplitude = 16000.0 / (1 << c);
            put(static_cast<std::uint16_t>(
                    static_cast<std::int16_t>(amplitude * std::sin(step * i))),
                2);
        }
    return out;
}
