// The sound kept beside an animation file: saved next to it, found again after both files
// moved, its removal remembered, and never a reason for the animation not to open.
#include "SoundSidecar.h"
#include "RecoveryStore.h"
#include "ScratchFolder.h"
#include "SoundDecoder.h"
#include "TavimoroDoc.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads the whole file into bytes; the tests compare these with the WAV bytes written in SetUp or
// with other saved files.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const fs::path& path) {
    const Bytes bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Each test starts from a three-frame document (a new document has one frame and two are appended)
// with pixel (3, 4) of frame 1 black, empty folders a and b, and the tone file at the top of the
// scratch folder, outside both.
class SoundSidecar : public ::testing::Test {
protected:
    void SetUp() override {
        m_doc.OnNewDocument();
        m_doc.AppendFrame();
        m_doc.AppendFrame();
        m_doc.GetFrameDC(1)->SetPixel(3, 4, CR_BLACK);
        fs::create_directories(m_dir / "a");
        fs::create_directories(m_dir / "b");
        WriteBytes(m_dir / "tone.wav", m_wav);
    }
    // The tone read as the import reads it, with a start frame and volume.
    void AttachTone(int start, int volume) {
        auto sound = std::make_unique<CSoundTrack>();
        // Going through ReadSoundFile fills the track as an import does, so saving and opening see
        // the same fields a user's sound has; a failed ASSERT here returns only from this helper.
        const CFileResult read = ReadSoundFile((m_dir / "tone.wav").string(), *sound);
        ASSERT_TRUE(read.IsOk()) << read.m_strMessage;
        sound->m_nStartFrame = start;
        sound->m_nVolume = volume;
        // SetSound replaces any sound already attached, so a test calls AttachTone again to change
        // the start and volume.
        m_doc.SetSound(std::move(sound));
    }
    void Save(const fs::path& path) {
        const CFileResult saved = m_doc.OnSaveDocument(path.string());
        ASSERT_TRUE(saved.IsOk()) << saved.m_strMessage;
    }
    // The file opened in a fresh document, with its result.
    std::unique_ptr<CTavimoroDoc> Open(const fs::path& path, CFileResult& result) {
        auto doc = std::make_unique<CTavimoroDoc>();
        result = doc->OnOpenDocument(path.string());
        return doc;
    }

    CScratchFolder m_scratch{"tvm-sound-"};
    // A reference into m_scratch, usable because m_scratch is declared, and so built, before it.
    const fs::path& m_dir = m_scratch.GetPath();
    const Bytes m_wav = MakeWavBytes(2, 8000, 4000);
    CTavimoroDoc m_doc;
};

} // namespace

TEST_F(SoundSidecar, TravelsWithTheAnimationAndLeavesItsFileAsItWas) {
    AttachTone(2, 40);
    Save(m_dir / "a" / "walk.tvm");
    EXPECT_EQ(ReadBytes(m_dir / "a" / "walk.wav"), m_wav);
    // Start 2 and volume 40 differ from the defaults of 1 and 100 that the parser cases below
    // show, so both lines are written.
    EXPECT_EQ(ReadText(m_dir / "a" / "walk.sound"), "start=2\nvolume=40\n");

    // Moving all three files together shows that the sound is looked up by name beside the
    // animation, not at the path it was saved from.
    for (const char* name : {"walk.tvm", "walk.wav", "walk.sound"})
        fs::rename(m_dir / "a" / name, m_dir / "b" / name);
    CFileResult opened;
    const auto doc = Open(m_dir / "b" / "walk.tvm", opened);
    ASSERT_TRUE(opened.IsOk()) << opened.m_strMessage;
    EXPECT_TRUE(opened.m_strMessage.empty()) << opened.m_strMessage;
    // Attaching the sound found during the open does not count as a change.
    EXPECT_FALSE(doc->IsModified());
    const CSoundTrack* sound = doc->GetSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(*sound->m_pBytes, m_wav);
    EXPECT_EQ(sound->m_strExtension, "wav");
    // The source path follows the files into folder b.
    EXPECT_EQ(sound->m_strSourcePath, (m_dir / "b" / "walk.wav").string());
    EXPECT_EQ(sound->m_nStartFrame, 2);
    EXPECT_EQ(sound->m_nVolume, 40);
    ASSERT_NE(sound->m_pPcm, nullptr);
    EXPECT_EQ(sound->m_pPcm->GetFrameCount(), 24000u); // half a second at 48 kHz

    // The animation file is the one a save without a sound writes.
    m_doc.RemoveSound();
    // m_doc still holds the same frames, so with its sound removed this save is the reference for
    // an animation file with no sound.
    Save(m_dir / "plain.tvm");
    // Equal bytes show that the sound and its settings live only in the side files.
    EXPECT_EQ(ReadBytes(m_dir / "b" / "walk.tvm"), ReadBytes(m_dir / "plain.tvm"));

    // A new animation and another file come without it.
    doc->OnNewDocument();
    // A new document drops the sound, and each open replaces it, so the plain file leaves none
    // even right after a file that had one.
    EXPECT_EQ(doc->GetSound(), nullptr);
    ASSERT_TRUE(doc->OnOpenDocument((m_dir / "b" / "walk.tvm").string()).IsOk());
    ASSERT_NE(doc->GetSound(), nullptr);
    ASSERT_TRUE(doc->OnOpenDocument((m_dir / "plain.tvm").string()).IsOk());
    EXPECT_EQ(doc->GetSound(), nullptr);
}

TEST_F(SoundSidecar, DefaultsNeedNoSettingsAndTheSameBytesAreNotWrittenAgain) {
    const fs::path walk = m_dir / "a" / "walk.tvm";
    // Start 3 is not the default, so this save writes walk.sound.
    AttachTone(3, 100);
    Save(walk);
    ASSERT_TRUE(fs::exists(m_dir / "a" / "walk.sound"));
    struct stat before {};
    ASSERT_EQ(::stat((m_dir / "a" / "walk.wav").c_str(), &before), 0);

    // The same sound bytes with default settings: the settings file goes, and walk.wav is left
    // where it is.
    AttachTone(1, 100);
    Save(walk);
    EXPECT_FALSE(fs::exists(m_dir / "a" / "walk.sound")); // ours, and no longer needed
    struct stat after {};
    ASSERT_EQ(::stat((m_dir / "a" / "walk.wav").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // the safe writer would have put a new file there
}

TEST_F(SoundSidecar, ARemovedSoundDoesNotComeBackAndTheSoundFileStays) {
    const fs::path walk = m_dir / "a" / "walk.tvm";
    AttachTone(1, 100);
    Save(walk);
    m_doc.RemoveSound();
    // Removing the sound is a change to be saved, although the animation file's own bytes would
    // not differ.
    EXPECT_TRUE(m_doc.IsModified());
    Save(walk);
    // The removal is recorded as sound=none in walk.sound while walk.wav stays, so the open below
    // finds the file and still attaches nothing.
    EXPECT_EQ(ReadBytes(m_dir / "a" / "walk.wav"), m_wav);
    EXPECT_EQ(ReadText(m_dir / "a" / "walk.sound"), "sound=none\n");
    CFileResult opened;
    EXPECT_EQ(Open(walk, opened)->GetSound(), nullptr);

    // Attached again, it is found again.
    AttachTone(1, 100);
    Save(walk);
    // Attaching again with default settings removes the sound=none note, which is what lets the
    // open find the sound.
    EXPECT_FALSE(fs::exists(m_dir / "a" / "walk.sound"));
    EXPECT_NE(Open(walk, opened)->GetSound(), nullptr);
}

// walk.WAV, with different bytes, is already in place before the save; the settings name the
// extension actually written, so the open reads walk.flac instead.
TEST_F(SoundSidecar, TheSoundSavedIsFoundBeforeAnotherOfAnEarlierExtension) {
    const fs::path walk = m_dir / "a" / "walk.tvm";
    const Bytes other = MakeWavBytes(1, 8000, 800, 200.0);
    WriteBytes(m_dir / "a" / "walk.WAV", other);
    AttachTone(1, 100);
    // A copy of the attached track with only its extension changed; start 1 and volume 100 are the
    // defaults, so the settings hold just the extension line.
    auto flac = std::make_unique<CSoundTrack>(*m_doc.GetSound());
    flac->m_strExtension = "flac"; // the content is probed, the name only has to be found
    m_doc.SetSound(std::move(flac));
    Save(walk);
    EXPECT_EQ(ReadBytes(m_dir / "a" / "walk.flac"), m_wav);
    EXPECT_EQ(ReadText(m_dir / "a" / "walk.sound"), "extension=flac\n");
    CFileResult opened;
    const auto doc = Open(walk, opened);
    ASSERT_NE(doc->GetSound(), nullptr);
    EXPECT_EQ(*doc->GetSound()->m_pBytes, m_wav);

    // Without the settings the upper-case WAV comes first.
    fs::remove(m_dir / "a" / "walk.sound");
    // With no settings the open searches by extension, and walk.WAV is found ahead of walk.flac.
    const auto found = Open(walk, opened);
    ASSERT_NE(found->GetSound(), nullptr);
    EXPECT_EQ(*found->GetSound()->m_pBytes, other);
}

TEST_F(SoundSidecar, AnUnreadableSoundStillOpensTheAnimationWithAWarning) {
    const fs::path walk = m_dir / "a" / "walk.tvm";
    // Saved with no sound; the unreadable sound and its settings are put beside the file
    // afterwards.
    Save(walk);
    WriteBytes(m_dir / "a" / "walk.mp3", Bytes(3000, 0x5A));
    std::ofstream(m_dir / "a" / "walk.sound") << "start=2\n";
    CFileResult opened;
    const auto doc = Open(walk, opened);
    // The bad sound only adds a warning: the result is still OK, all three frames and the black
    // pixel load, and no sound is attached.
    ASSERT_TRUE(opened.IsOk());
    EXPECT_EQ(doc->GetFrameCount(), 3);
    EXPECT_EQ(doc->GetFrameDC(1)->GetPixel(3, 4), CR_BLACK);
    EXPECT_EQ(doc->GetSound(), nullptr);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(opened.m_strMessage.find((m_dir / "a" / "walk.mp3").string() + " is not a sound"),
              std::string::npos)
        << opened.m_strMessage;
}

TEST_F(SoundSidecar, ASoundThatCannotBeWrittenLeavesTheSavedAnimationModified) {
    const fs::path walk = m_dir / "a" / "walk.tvm";
    // A folder with the sound file's name makes writing the sound fail after the animation itself
    // has been written.
    fs::create_directories(m_dir / "a" / "walk.wav"); // a folder where the sound would go
    AttachTone(1, 100);
    const CFileResult saved = m_doc.OnSaveDocument(walk.string());
    EXPECT_FALSE(saved.IsOk());
    EXPECT_NE(saved.m_strMessage.find(walk.string() + " was saved, but not its sound."),
              std::string::npos)
        << saved.m_strMessage;
    // The animation is kept and the document takes its new path, but it stays modified, so the
    // unsaved sound is still something to save.
    EXPECT_TRUE(fs::exists(walk));
    EXPECT_EQ(m_doc.GetPathName(), walk.string());
    EXPECT_TRUE(m_doc.IsModified());
}

TEST(SoundSettingsTest, ReadsItsLinesAndIgnoresWhatItDoesNotKnow) {
    struct Case {
        const char* text;
        int start, volume;
        bool bNone, bOurs;
    };
    // Each case gives the text, the start and volume read from it, whether it says sound=none, and
    // whether the parser calls the file its own. Traced: CRLF endings are read; start 0, volume
    // 101, 3x, -1 and 70000 are each refused and leave the defaults 1 and 100; any refused value
    // or a # line makes the file not ours, though a valid line such as volume=55 is still taken;
    // empty text is ours, with the defaults.
    const Case cases[] = {
        {"start=7\r\nvolume=0\n", 7, 0, false, true},
        {"sound=none\n", 1, 100, true, true},
        {"start=0\nvolume=101\n", 1, 100, false, false},
        {"start=3x\nvolume=-1\nstart=70000\n", 1, 100, false, false},
        {"# a note\nvolume=55", 1, 55, false, false},
        {"", 1, 100, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool bOurs = false;
        const CSoundSettings settings = ParseSoundSettings(c.text, &bOurs);
        EXPECT_EQ(settings.m_nStartFrame, c.start);
        EXPECT_EQ(settings.m_nVolume, c.volume);
        EXPECT_EQ(settings.m_bNone, c.bNone);
        EXPECT_EQ(bOurs, c.bOurs);
    }
}

TEST_F(SoundSidecar, ARecoveryCopyKeepsWhereItsSoundIsRead) {
    CRecoveryStore store(m_dir / "state");
    std::string reason;
    ASSERT_TRUE(store.Open(&reason)) << reason;
    AttachTone(2, 60);
    // The copy carries the sound as well, with its source path, start and volume.
    const auto copy = m_doc.CopyContents();
    ASSERT_NE(copy->GetSound(), nullptr);
    EXPECT_EQ(copy->GetSound()->m_pPcm, m_doc.GetSound()->m_pPcm); // shared, not copied
    ASSERT_TRUE(store.WriteCopy(*copy).IsOk());

    // Reads the sound back for the copy, taking its bytes from the original source path, tone.wav.
    auto restored = ReadRecoverySound(store.GetCopyPath());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_strSourcePath, (m_dir / "tone.wav").string());
    EXPECT_EQ(*restored->m_pBytes, m_wav);
    EXPECT_EQ(restored->m_nStartFrame, 2);
    EXPECT_EQ(restored->m_nVolume, 60);

    // Gone from its place, the copy restores without it; without a sound, no note is left.
    fs::remove(m_dir / "tone.wav");
    EXPECT_EQ(ReadRecoverySound(store.GetCopyPath()), nullptr);
    m_doc.RemoveSound();
    ASSERT_TRUE(store.WriteCopy(*m_doc.CopyContents()).IsOk());
    fs::path note = store.GetCopyPath();
    // replace_extension changes note itself, so this checks the copy's path with .sound as its
    // extension.
    EXPECT_FALSE(fs::exists(note.replace_extension(".sound")));
    store.Close();
}
