// The module that holds FFmpeg and libwebp: a missing or foreign file is refused in words
// without a crash, and the module this build made does what the codecs linked here do.
#include "MediaModule.h"

#include "MonoPicture.h"
#include "ScratchFolder.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MediaModule, WhatIsNotTheModuleIsRefusedWithTheReason) {
    const CScratchFolder folder("MediaModule");
    // A text file carrying the module's file name, which must be refused as no library.
    const std::filesystem::path text = folder.GetPath() / "libtavimoro-media.so";
    std::ofstream(text) << "not a library\n";
    struct CCase {
        std::filesystem::path m_path;
        const char* m_szReason; // part of the error
    };
    // A missing file, a text file under the module's name, and an existing library that lacks the
    // module's entry, each with a piece of the error it must produce.
    const CCase cases[] = {
        {folder.GetPath() / "missing" / "libtavimoro-media.so", "No such file"},
        {text, "libtavimoro-media.so"},
        // A real library without our entry.
        {"libm.so.6", "not the version"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.m_path);
        const CMediaModuleLoad load = LoadMediaModule(c.m_path);
        EXPECT_EQ(load.m_pTable, nullptr);
        EXPECT_NE(load.m_strError.find(c.m_szReason), std::string::npos) << load.m_strError;

        // The load error is wrapped into a sentence naming the sound and video libraries and
        // ending in a full stop.
        const CFileResult failure = MakeMediaModuleFailure(load.m_strError);
        EXPECT_FALSE(failure.IsOk());
        EXPECT_EQ(failure.m_strMessage,
                  "The sound and video libraries could not be loaded: " + load.m_strError + ".");
    }
}

TEST(MediaModule, TheBuiltModuleDecodesAndEncodesAsTheCodecsDo) {
    const CMediaModuleLoad& module = GetMediaModule();
    ASSERT_NE(module.m_pTable, nullptr) << module.m_strError;

    const std::vector<std::uint8_t> wav = MakeWavBytes(2, 22050, 2205);
    CSoundPcm viaModule, direct;
    std::string extension;
    // The same WAV decoded through the module's table and through the directly linked decoder must
    // give identical samples.
    ASSERT_TRUE(module.m_pTable->m_pfnDecodeSound(wav, "tone.wav", viaModule, &extension).IsOk());
    ASSERT_TRUE(DecodeSound(wav, "tone.wav", direct).IsOk());
    EXPECT_EQ(extension, "wav");
    EXPECT_EQ(viaModule.m_nChannels, 2);
    EXPECT_EQ(viaModule.m_samples, direct.m_samples);

    // viaModule still holds the earlier samples here, so the emptiness check shows a failed decode
    // clears its output.
    const CFileResult refused =
        module.m_pTable->m_pfnDecodeSound({'n', 'o', 'p', 'e'}, "nope.wav", viaModule, nullptr);
    EXPECT_FALSE(refused.IsOk());
    EXPECT_TRUE(viaModule.m_samples.empty());

    // The module's own safe writer puts the file in place.
    const CScratchFolder folder("MediaModule");
    const int width = 16, height = 2;
    const std::vector<std::uint8_t> bits(static_cast<std::size_t>(GetMonoStride(width) * height),
                                         0x5a);
    // Two frames share the same 0x5a bit pattern; the module's encoder and the direct one must
    // then produce byte-identical files.
    const CMonoAnimation animation{width, height, {{bits.data(), 10}, {bits.data(), 20}}};
    const std::filesystem::path viaPath = folder.GetPath() / "module.webp";
    const std::filesystem::path directPath = folder.GetPath() / "direct.webp";
    ASSERT_TRUE(module.m_pTable->m_pfnEncodeAnimatedWebp(viaPath, animation, {}, 2, {}).IsOk());
    ASSERT_TRUE(EncodeAnimatedWebp(directPath, animation, {}, 2, {}).IsOk());
    const std::vector<std::uint8_t> written = ReadBytes(viaPath);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, ReadBytes(directPath));
}

} // namespace
