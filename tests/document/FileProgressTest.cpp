// Long file work under a progress display: one step a frame, and a stop that leaves no
// partial file behind and the document as it was.
#include "BmpCodec.h"
#include "ScratchFolder.h"
#include "ScriptedProgress.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Steps = std::vector<std::pair<int, int>>;

// A stream that failed to open gives no characters, so a missing file reads as an empty vector.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Everything a stopped operation must not have changed.
struct CDocState {
    CSize size;
    int nDefaultTime;
    std::vector<Bytes> frames;
    std::vector<int> times;
    std::size_t nMemory;
    std::string strPath;
    bool bModified;

    // Copies the raw bits and time of every frame, along with size, default time, memory entry
    // count, path and modified flag; the defaulted == compares them all member by member.
    static CDocState Of(CTavimoroDoc& doc) {
        CDocState state{doc.GetAnimSize(), doc.GetDefaultTime(), {}, {}, doc.GetMemoryList().size(),
                        doc.GetPathName(), doc.IsModified()};
        for (int i = 0; i < doc.GetFrameCount(); ++i) {
            const CBitmap& bitmap = *doc.GetFrameBitmap(i);
            state.frames.emplace_back(bitmap.GetBits(), bitmap.GetBits() + bitmap.GetByteSize());
            state.times.push_back(doc.GetFrameTime(i));
        }
        return state;
    }
    bool operator==(const CDocState&) const = default;
};

class FileProgress : public ::testing::Test {
protected:
    void SetUp() override {
        // The source of every file read here: three marked frames of 16 × 4, default 7, one
        // memory entry.
        MakeDoc(m_source, 3, 7);
        m_source.StoreInMemory(1);
        ASSERT_TRUE(m_source.OnSaveDocument(PathOf("three.tvm")).IsOk());
        ASSERT_TRUE(m_source.ExportGif(PathOf("three.gif")).IsOk());
        // The document the work is done on: two frames, default 10, modified, with a path.
        MakeDoc(m_doc, 2, 10);
        // A path and the modified flag are set so that CDocState would catch a stopped read that
        // changed either of them.
        m_doc.SetPathName(PathOf("mine.tvm"));
        m_doc.SetModifiedFlag();
    }

    // Frame i gets a black pixel at (i + defaultTime % 5, i % 4) and time i + 1. With default 7
    // and three frames, the pixels sit at (2, 0), (3, 1) and (4, 2). The flag is cleared last,
    // after all the edits that set it.
    static void MakeDoc(CTavimoroDoc& doc, int frames, int defaultTime) {
        doc.SetAnimSize(16, 4);
        doc.OnNewDocument();
        for (int i = 1; i < frames; ++i)
            doc.AppendFrame();
        for (int i = 0; i < frames; ++i) {
            doc.GetFrameDC(i)->SetPixel(i + defaultTime % 5, i % 4, CR_BLACK);
            doc.SetFrameTime(i, i + 1);
        }
        doc.SetDefaultTime(defaultTime);
        doc.SetModifiedFlag(false);
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    std::set<std::string> ListFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    CScratchFolder m_scratch{"tvm-progress-"};
    // Members are initialised in declaration order, so this binds only after m_scratch is built.
    const std::filesystem::path& m_dir = m_scratch.GetPath();
    CTavimoroDoc m_source;
    CTavimoroDoc m_doc;
};

struct CRead {
    const char* name;
    std::function<CFileResult(CTavimoroDoc&, const std::string& dir, CProgress*)> run;
    // The progress calls expected, in order. Each pair is a frame count and a total, and the total
    // is 0 while a GIF's frames are still being counted.
    Steps steps;
};

// Reads of three frames: the animation file knows its count; a GIF's frames are counted
// first, without a total, then decoded with it.
const CRead READS[] = {
    {"open tvm",
     [](CTavimoroDoc& d, const std::string& dir, CProgress* p) {
         return d.OnOpenDocument(dir + "/three.tvm", p);
     },
     {{1, 3}, {2, 3}, {3, 3}}},
    {"open gif",
     [](CTavimoroDoc& d, const std::string& dir, CProgress* p) {
         return d.OnOpenDocument(dir + "/three.gif", p);
     },
     {{1, 0}, {2, 0}, {3, 0}, {1, 3}, {2, 3}, {3, 3}}},
    {"import tvm",
     [](CTavimoroDoc& d, const std::string& dir, CProgress* p) {
         return d.ImportAnimation(dir + "/three.tvm", 1, p);
     },
     {{1, 3}, {2, 3}, {3, 3}}},
    {"import gif",
     [](CTavimoroDoc& d, const std::string& dir, CProgress* p) {
         return d.ImportGif(dir + "/three.gif", 1, p);
     },
     {{1, 0}, {2, 0}, {3, 0}, {1, 3}, {2, 3}, {3, 3}}},
};

} // namespace

TEST_F(FileProgress, WritesStepOnceAFrameWithTheFrameCount) {
    struct CWrite {
        const char* name;
        std::function<CFileResult(CTavimoroDoc&, const std::string&, CProgress*)> run;
        const char* path;
    };
    const CWrite writes[] = {
        {"save",
         [](CTavimoroDoc& d, const std::string& path, CProgress* p) {
             return d.OnSaveDocument(path, p);
         },
         "out.tvm"},
        {"gif",
         [](CTavimoroDoc& d, const std::string& path, CProgress* p) {
             return d.ExportGif(path, p);
         },
         "out.gif"},
        {"bmp",
         [](CTavimoroDoc& d, const std::string& path, CProgress* p) {
             return d.ExportBitmaps(path, p);
         },
         "out.bmp"},
    };
    for (const CWrite& w : writes) {
        SCOPED_TRACE(w.name);
        CScriptedProgress progress;
        // Every write runs on m_source, whose three frames give steps 1, 2 and 3 of 3.
        const CFileResult result = w.run(m_source, PathOf(w.path), &progress);
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        EXPECT_EQ(progress.m_steps, (Steps{{1, 3}, {2, 3}, {3, 3}}));
    }
}

TEST_F(FileProgress, ReadsStepOnceAFrame) {
    for (const CRead& r : READS) {
        SCOPED_TRACE(r.name);
        CTavimoroDoc doc;
        // Each read gets a fresh two-frame document, so one read does not feed the next.
        MakeDoc(doc, 2, 10);
        CScriptedProgress progress;
        const CFileResult result = r.run(doc, m_dir.string(), &progress);
        ASSERT_TRUE(result.IsOk()) << result.m_strMessage;
        EXPECT_EQ(progress.m_steps, r.steps);
    }
}

TEST_F(FileProgress, AStoppedReadLeavesTheDocumentAsItWas) {
    for (const CRead& r : READS) {
        // Stops at the first step and at the third. For a GIF read, the third step is {3, 0}, the
        // last of the counting pass, before any decoding step.
        for (int k : {1, 3}) {
            SCOPED_TRACE(std::string(r.name) + ", stop at step " + std::to_string(k));
            const CDocState before = CDocState::Of(m_doc);
            CScriptedProgress progress(k);
            const CFileResult result = r.run(m_doc, m_dir.string(), &progress);
            // m_nError holding ECANCELED is how each stopped read reports the stop.
            EXPECT_EQ(result.m_nError, ECANCELED);
            EXPECT_EQ(progress.m_steps.size(), static_cast<std::size_t>(k)) << "no step after";
            // m_doc is reused across cases, which works only because each stopped read must leave
            // it as it was.
            EXPECT_TRUE(CDocState::Of(m_doc) == before);
        }
    }
}

TEST_F(FileProgress, AStoppedSaveOrGifExportLeavesTheTargetAsItWas) {
    struct CCase {
        const char* name;
        std::function<CFileResult(CTavimoroDoc&, const std::string&, CProgress*)> run;
    };
    const CCase cases[] = {
        {"save", [](CTavimoroDoc& d, const std::string& path,
                    CProgress* p) { return d.OnSaveDocument(path, p); }},
        {"gif", [](CTavimoroDoc& d, const std::string& path,
                   CProgress* p) { return d.ExportGif(path, p); }},
    };
    const Bytes old = {'o', 'l', 'd'};
    for (const CCase& c : cases) {
        for (int k : {1, 2, 3}) {
            SCOPED_TRACE(std::string(c.name) + ", stop at step " + std::to_string(k));
            // The folder is emptied and remade each time, so ListFiles sees only what this case
            // wrote.
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            std::ofstream(PathOf("kept"), std::ios::binary).write("old", 3);
            const CDocState before = CDocState::Of(m_source);

            CScriptedProgress progress(k);
            // A stopped write over an existing file must leave its three bytes; the write to a new
            // name below must leave no file at all.
            EXPECT_EQ(c.run(m_source, PathOf("kept"), &progress).m_nError, ECANCELED);
            EXPECT_EQ(ReadFile(m_dir / "kept"), old);
            CScriptedProgress again(k);
            EXPECT_EQ(c.run(m_source, PathOf("new"), &again).m_nError, ECANCELED);
            EXPECT_EQ(ListFiles(), (std::set<std::string>{"kept"})) << "no temporary file left";
            EXPECT_TRUE(CDocState::Of(m_source) == before);
        }
    }
}

TEST_F(FileProgress, AStoppedBmpExportKeepsTheCompleteFilesBeforeTheStop) {
    for (int k : {1, 2, 3}) {
        SCOPED_TRACE("stop at step " + std::to_string(k));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        CScriptedProgress progress(k);
        // Writes one file per frame, named walk0000.bmp, walk0001.bmp and so on. A stop at step k
        // keeps the k files already written, each of full BMP size for 16 × 4.
        EXPECT_EQ(m_source.ExportBitmaps(PathOf("walk.bmp"), &progress).m_nError, ECANCELED);
        std::set<std::string> expected;
        for (int i = 0; i < k; ++i) {
            const std::string name = "walk000" + std::to_string(i) + ".bmp";
            expected.insert(name);
            EXPECT_EQ(fs::file_size(m_dir / name), GetBmpFileSize(16, 4)) << name;
        }
        EXPECT_EQ(ListFiles(), expected);
    }
}
