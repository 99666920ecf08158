// A sound kept with the animation. The animation file holds none of it: a save writes the
// sound's own bytes beside the animation file (same base name, the sound's extension) and, when
// the start frame or volume are not the defaults, a small settings file of the same base name;
// opening an animation attaches what it finds there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CSoundPcm;

struct CSoundTrack {
    // The sound file exactly as it was read; shared, so a copy of the document costs no copy
    // of a long sound.
    std::shared_ptr<const std::vector<std::uint8_t>> m_pBytes;
    std::string m_strExtension;  // "wav", "flac", "ogg", "opus" or "mp3"
    std::string m_strSourcePath; // where the bytes were read from; recovery keeps it
    int m_nStartFrame = 1;       // the frame, counted from 1, the sound starts on
    int m_nVolume = 100;         // percent, 0..100
    // The bytes decoded, shared with playback, the waveform and exports.
    std::shared_ptr<const CSoundPcm> m_pPcm;
};
