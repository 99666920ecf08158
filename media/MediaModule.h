// FFmpeg and libwebp (and their hundred-odd dependencies) live in libtavimoro-media.so, loaded
// the first time a sound is decoded or a video or WebP written, so starting a program costs
// nothing for them. The module hands back a table of its functions; the declarations in
// SoundDecoder.h, VideoEncoder.h and WebpEncoder.h forward to it.
#pragma once

#include "SoundDecoder.h"
#include "VideoEncoder.h"
#include "WebpEncoder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Raised whenever the table or the host's services change shape, so a stale module is refused.
inline constexpr std::uint32_t MEDIA_MODULE_VERSION = 1;
inline constexpr char MEDIA_MODULE_FILE_NAME[] = "libtavimoro-media.so";
inline constexpr char MEDIA_MODULE_ENTRY[] = "TavimoroMediaModuleTable";

struct CMediaModuleTable {
    std::uint32_t m_nVersion;
    std::uint32_t m_nSize; // sizeof(CMediaModuleTable)
    decltype(&DecodeSound) m_pfnDecodeSound;
    decltype(&EncodeVideo) m_pfnEncodeVideo;
    decltype(&EncodeAnimatedWebp) m_pfnEncodeAnimatedWebp;
};

// What the module borrows from the program: one table of files to remove on a signal, not a
// second set of handlers inside the module.
struct CMediaModuleHost {
    std::uint32_t m_nVersion;
    int (*m_pfnRegisterTemporaryFile)(const char* path);
    void (*m_pfnForgetTemporaryFile)(int slot);
};

using PfnMediaModuleEntry = const CMediaModuleTable* (*)(const CMediaModuleHost* host);

struct CMediaModuleLoad {
    const CMediaModuleTable* m_pTable = nullptr; // null when it could not be loaded
    std::string m_strError;                      // why, in words
};

// Where a module of this program called fileName is looked for, in order: beside the running
// program, where an installation puts it relative to the program, then (for a program run from
// the build tree only) buildPath, where the build made it.
std::vector<std::filesystem::path> GetModuleCandidates(const char* fileName,
                                                       const std::filesystem::path& buildPath);

// Loads the module at path (kept loaded for the process's life) and checks its table.
CMediaModuleLoad LoadMediaModule(const std::filesystem::path& path);

// The module of this program, loaded once: beside the running program, then where an
// installation puts it relative to the program, then (for a program run from the build tree
// only) where the build made it.
const CMediaModuleLoad& GetMediaModule();

// A failure of any media call when the module is missing, saying why.
CFileResult MakeMediaModuleFailure(const std::string& error);
