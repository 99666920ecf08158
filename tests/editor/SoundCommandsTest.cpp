// Importing and removing the animation's sound through the view: what the user is asked,
// what the document keeps, and refusals in a message box.
#include "CommandIds.h"
#include "ScratchFolder.h"
#include "SoundDecoder.h"
#include "ViewFixture.h"
#include "WavBytes.h"

#include <fstream>

namespace {

class SoundCommands : public CViewTest {
protected:
    // Runs before each test, so tone.wav exists in the scratch folder for every case; gone.wav is
    // never written and stays missing.
    void SetUp() override {
        Open(16, 8, 4);
        WriteFile("tone.wav", MakeWavBytes(1, 16000, 1600));
    }
    // Writes the bytes in binary mode and returns the full path; the unnamed stream is destroyed
    // at the end of the statement, which flushes and closes the file before the path is returned.
    std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (m_scratch.GetPath() / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Builds the same path as WriteFile without touching the disk, for files that must already
    // exist or must not.
    std::string PathOf(const std::string& name) const {
        return (m_scratch.GetPath() / name).string();
    }

    CScratchFolder m_scratch{"tvm-sound-view-"};
};

} // namespace

TEST_F(SoundCommands, ImportAsksWhereAndHowLoudThenRemoveTakesItAway) {
    // With no sound in the document, Remove starts disabled.
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_SOUND_REMOVE));
    // The fake host answers dialogs from queues in order: first the file dialog's path, then the
    // sound dialog's start frame and volume.
    m_host.m_fileAnswers.push_back(PathOf("tone.wav"));
    m_host.m_soundAnswers.push_back({3, 70});
    // Cleared here so the later IsModified check can only pass if the import set it.
    m_doc.SetModifiedFlag(false);
    EXPECT_TRUE(m_view.OnCommand(ID_FILE_IMPORT_SOUND));

    ASSERT_EQ(m_host.m_fileDialogs.size(), 1u);
    // All five extensions must appear together, in this order, as one pattern.
    EXPECT_NE(m_host.m_fileDialogs[0].filter.find("*.wav;*.flac;*.ogg;*.opus;*.mp3"),
              std::string::npos);
    const CSoundTrack* sound = m_doc.GetSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_nStartFrame, 3);
    EXPECT_EQ(sound->m_nVolume, 70);
    EXPECT_EQ(sound->m_strSourcePath, PathOf("tone.wav"));
    EXPECT_EQ(sound->m_pPcm->GetFrameCount(), 4800u);
    EXPECT_TRUE(m_doc.IsModified());
    // The first import offers start 1 and volume 100; the 4 here is also the frame that the later
    // start answer of 9 is brought back to.
    EXPECT_EQ(m_host.CallsStartingWith("RunSoundImportDlg"),
              std::vector<std::string>{"RunSoundImportDlg(1,100,4)"});
    EXPECT_EQ(m_host.CallsStartingWith("SoundChanged").size(), 1u);

    // Another sound is offered the place and loudness of the one it replaces; a start past
    // the last frame comes back to it.
    m_host.m_fileAnswers.push_back(PathOf("tone.wav"));
    m_host.m_soundAnswers.push_back({9, 100});
    m_view.OnCommand(ID_FILE_IMPORT_SOUND);
    EXPECT_EQ(m_host.CallsStartingWith("RunSoundImportDlg").back(), "RunSoundImportDlg(3,70,4)");
    EXPECT_EQ(m_doc.GetSound()->m_nStartFrame, 4);

    EXPECT_TRUE(m_view.IsCommandEnabled(ID_SOUND_REMOVE));
    m_doc.SetModifiedFlag(false);
    m_view.OnCommand(ID_SOUND_REMOVE);
    EXPECT_EQ(m_doc.GetSound(), nullptr);
    EXPECT_TRUE(m_doc.IsModified());
    // Three notifications: one for each import and one for the removal.
    EXPECT_EQ(m_host.CallsStartingWith("SoundChanged").size(), 3u);
    EXPECT_FALSE(m_view.IsCommandEnabled(ID_SOUND_REMOVE));
}

TEST_F(SoundCommands, ARefusedOrCancelledImportLeavesTheAnimationAsItWas) {
    // Bytes that form no sound file, under a sound extension.
    const std::string garbage = WriteFile("noise.mp3", std::vector<std::uint8_t>(2000, 0x33));
    struct Case {
        const char* label;
        std::string path;
        bool bAnswerDialog;
        std::string message; // empty: none shown
    };
    const Case cases[] = {
        {"not a sound", garbage, true, garbage + " is not a sound file"},
        {"missing", PathOf("gone.wav"), true, PathOf("gone.wav") + " was not found."},
        {"dialog cancelled", PathOf("tone.wav"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Messages and calls are cleared for each case, so each count and search sees only that
        // case.
        m_host.m_messages.clear();
        m_host.m_calls.clear();
        m_host.m_fileAnswers.push_back(c.path);
        // Without a queued sound answer, the fake sound dialog reports a cancel.
        if (c.bAnswerDialog)
            m_host.m_soundAnswers.push_back({2, 50});
        m_doc.SetModifiedFlag(false);
        m_view.OnCommand(ID_FILE_IMPORT_SOUND);
        // A refused file never reaches the sound dialog, so its unused answer must not be left to
        // answer the next case.
        m_host.m_soundAnswers.clear();
        EXPECT_EQ(m_doc.GetSound(), nullptr);
        EXPECT_FALSE(m_doc.IsModified());
        EXPECT_TRUE(m_host.CallsStartingWith("SoundChanged").empty());
        if (c.message.empty()) {
            EXPECT_TRUE(m_host.m_messages.empty());
        } else {
            ASSERT_EQ(m_host.m_messages.size(), 1u);
            EXPECT_NE(m_host.m_messages[0].text.find(c.message), std::string::npos)
                << m_host.m_messages[0].text;
            // Refused before the user is asked anything more.
            EXPECT_TRUE(m_host.CallsStartingWith("RunSoundImportDlg").empty());
        }
    }
}
