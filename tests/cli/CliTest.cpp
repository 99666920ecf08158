// tavimoro-cli: every command on real files in a temporary folder, its error messages and
// exit statuses, and the built program run as a script would run it.
#include "CliCommands.h"
#include "ColourGifBuilder.h"
#include "DocumentBudget.h"
#include "PixelHelpers.h"
#include "ScratchFolder.h"
#include "TavimoroDoc.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Result of one tool run: the exit status plus everything written to standard output and standard
// error. The status stays -1 when the run could not be started or did not exit normally.
struct CRun {
    int m_nStatus = -1;
    std::string m_strOut;
    std::string m_strErr;
};

// Runs the command inside this process through RunCli, with string streams in place of standard
// output and error, so tests can compare the exact text. Nothing is spawned, so this process's
// file descriptors, including /dev/fd paths, stay visible to the command.
CRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CRun run;
    run.m_nStatus = RunCli(args, out, err);
    run.m_strOut = out.str();
    run.m_strErr = err.str();
    return run;
}

// Reads until read returns 0 (end of file) or a negative error and returns whatever arrived. It
// blocks until every writer of fd has closed its end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// The built program, started without a shell.
CRun Spawn(const std::vector<std::string>& args) {
    // Two pipes carry the child's standard output and error back. If either cannot be made, the
    // default CRun, with status -1, is returned.
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    // In the child, the pipe write ends replace descriptors 1 and 2 and the read ends are closed.
    // The argument vector starts with the program path as argv[0] and ends with the null pointer
    // execv requires. _exit(127) runs only when execv fails.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        ::alarm(30); // a tool that waits for ever on a FIFO must not hang the tests
        std::vector<char*> argv{const_cast<char*>(TAVIMORO_CLI_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(TAVIMORO_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The parent closed its copies of the write ends first; otherwise ReadAll would never see end
    // of file. Standard output is drained completely before standard error is read.
    CRun run;
    run.m_strOut = ReadAll(out[0]);
    run.m_strErr = ReadAll(err[0]);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, such as the 30-second alarm, reports -1 instead of an exit code.
    run.m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Reads the whole file as bytes. A missing file yields an empty vector because the stream fails at
// once.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates path and writes exactly the given bytes.
void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A version-001 file: frames stored raw, each with its own time exposure.
Bytes Version001(int width, int height, int defaultTime, const std::vector<int>& times) {
    // Braces make this a one-byte vector holding 11, not eleven zeros; the eleven-character tag
    // "TAVIMORO001" follows it.
    Bytes file{11};
    for (char c : std::string("TAVIMORO001"))
        file.push_back(static_cast<std::uint8_t>(c));
    // Each field is a 16-bit little-endian word: low byte first, then v >> 8. Values above 65535
    // lose their high bits.
    auto word = [&file](unsigned v) {
        file.push_back(static_cast<std::uint8_t>(v & 0xFF));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // After the tag come the frame count, width, height and default time. Then, for each frame,
    // its time, the frame size split into low and high 16-bit halves, and the raw pixel bytes, all
    // zero.
    word(static_cast<unsigned>(times.size()));
    word(static_cast<unsigned>(width));
    word(static_cast<unsigned>(height));
    word(static_cast<unsigned>(defaultTime));
    const std::size_t size = FrameByteSize(width, height);
    for (int time : times) {
        word(static_cast<unsigned>(time));
        word(static_cast<unsigned>(size & 0xFFFF));
        word(static_cast<unsigned>(size >> 16));
        file.insert(file.end(), size, 0x00); // black
    }
    return file;
}

// A message about a file names it first, unless it already does.
std::string Named(const std::string& path, const std::string& message) {
    // Example: path "/t/a.tvm" with "Unexpected file format." gives "/t/a.tvm: Unexpected file
    // format.". "/t/a.tvm was not found." already holds the path and is returned unchanged.
    return message.find(path) == std::string::npos ? path + ": " + message : message;
}

class Cli : public ::testing::Test {
protected:
    // Joins name to the scratch folder, so every file a test makes lands in that test's own
    // folder.
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    // Saves an animation of the given size whose frames have the given times; frame i has
    // a black pixel at (i, 0).
    std::string SaveAnimation(const std::string& name, int width, int height,
                              const std::vector<int>& times, int defaultTime = 10, int memory = 0) {
        // Frame 0 is deleted before appending, so the saved file holds times.size() frames, frame
        // i with time times[i]. The marking pixel falls inside only when i < width.
        // StoreInMemory(0) runs memory times, which info reports as the "memory" count.
        CTavimoroDoc doc;
        doc.SetAnimSize(width, height);
        doc.OnNewDocument();
        doc.DeleteFrame(0);
        for (std::size_t i = 0; i < times.size(); ++i) {
            const int index = doc.AppendFrame();
            doc.GetFrameDC(index)->SetPixel(static_cast<int>(i), 0, CR_BLACK);
            doc.SetFrameTime(index, times[i]);
        }
        for (int i = 0; i < memory; ++i)
            doc.StoreInMemory(0);
        doc.SetDefaultTime(defaultTime);
        // A failed save is recorded as a test failure, but the path is still returned and the
        // caller goes on.
        EXPECT_TRUE(doc.OnSaveDocument(PathOf(name)).IsOk());
        return PathOf(name);
    }

    // Reads the file with the editor's document class, not the tool. An unreadable file records a
    // failure and yields an empty list.
    static std::vector<int> TimesOf(const std::string& path) {
        CTavimoroDoc doc;
        EXPECT_TRUE(doc.OnOpenDocument(path).IsOk()) << path;
        std::vector<int> times;
        for (int i = 0; i < doc.GetFrameCount(); ++i)
            times.push_back(doc.GetFrameTime(i));
        return times;
    }

    // Counts every entry in the scratch folder. Tests take the count before a failing command and
    // compare it after, so a leftover temporary or partial output shows up as an extra entry.
    std::size_t CountFiles() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(m_dir), {}));
    }

    // Declared before m_dir because members are initialised in declaration order; m_dir binds to
    // the path m_scratch holds.
    CScratchFolder m_scratch{"tvm-cli-"};
    const std::filesystem::path& m_dir = m_scratch.GetPath();
};

} // namespace

TEST_F(Cli, NewWritesTheAnimationTheProgramMakes) {
    const std::string path = PathOf("new.tvm");
    // The exact size, and the tag after the leading byte, check the written file. info confirms
    // one 160 x 120 frame with time 0 and default 10.
    const CRun run = RunTool({"new", "160x120", path});
    EXPECT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    EXPECT_EQ(run.m_strErr, "");
    const Bytes file = ReadFile(path);
    ASSERT_EQ(file.size(), 2428u);
    EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 12), "TAVIMORO003");
    EXPECT_EQ(RunTool({"info", path}).m_strOut,
              "{\"width\":160,\"height\":120,\"frames\":1,\"default_time\":10,\"times\":[0],"
              "\"memory\":0,\"version\":\"003\"}\n");
}

// The size is checked as the new-animation dialog checks it: the height first.
TEST_F(Cli, NewRefusesWhatTheDialogRefuses) {
    const std::string path = PathOf("keep.tvm");
    WriteFile(path, {'o', 'l', 'd'});
    struct Case {
        const char* size;
        const char* message;
    };
    // "abcx5" gets the range message, not "Enter an integer.", because the height 5 is refused
    // before the width is parsed. "abcx50" has a valid height, so the width fails as a
    // non-integer. "99999999999x8" is reported as out of range. A separator other than x gets the
    // format message.
    for (const Case& c : {Case{"7x100", "Enter an integer between 8 and 1024."},
                          Case{"100x1025", "Enter an integer between 8 and 1024."},
                          Case{"abcx5", "Enter an integer between 8 and 1024."},
                          Case{"abcx50", "Enter an integer."}, Case{"100x", "Enter an integer."},
                          Case{"100x1e3", "Enter an integer."},
                          Case{"99999999999x8", "Enter an integer between 8 and 1024."},
                          Case{"160*120", "The size is WIDTHxHEIGHT"}}) {
        const CRun run = RunTool({"new", c.size, path});
        EXPECT_EQ(run.m_nStatus, CLI_USAGE) << c.size;
        EXPECT_NE(run.m_strErr.find(c.message), std::string::npos)
            << c.size << ": " << run.m_strErr;
    }
    // None of the refused sizes touched the existing file.
    EXPECT_EQ(ReadFile(path), (Bytes{'o', 'l', 'd'}));
    // 8 x 1024 sits on both limits and is accepted. The file is the 22-byte header, one 6-byte
    // frame record and one frame's bytes.
    EXPECT_EQ(RunTool({"new", "8x1024", path}).m_nStatus, CLI_OK);
    EXPECT_EQ(ReadFile(path).size(), 22u + 6 + FrameByteSize(8, 1024));
}

TEST_F(Cli, InfoDescribesEveryKindOfFile) {
    // An animation of 17 x 9 with times 0, 4, 12, default 7 and two memory stores. info prints
    // those fields in a fixed order with a trailing newline.
    const std::string tvm = SaveAnimation("walk.tvm", 17, 9, {0, 4, 12}, 7, 2);
    EXPECT_EQ(RunTool({"info", tvm}).m_strOut,
              "{\"width\":17,\"height\":9,\"frames\":3,\"default_time\":7,\"times\":[0,4,12],"
              "\"memory\":2,\"version\":\"003\"}\n");

    const std::string old = PathOf("old.tvm");
    // A hand-built version-001 file is read too; info reports version "001" and memory 0.
    WriteFile(old, Version001(16, 2, 5, {3, 0}));
    EXPECT_EQ(RunTool({"info", old}).m_strOut,
              "{\"width\":16,\"height\":2,\"frames\":2,\"default_time\":5,\"times\":[3,0],"
              "\"memory\":0,\"version\":\"001\"}\n");

    // A GIF carries delays, no default: a time of 0 went out as the default, 7.
    const std::string gif = PathOf("walk.gif");
    ASSERT_EQ(RunTool({"convert", tvm, gif}).m_nStatus, CLI_OK);
    // For a GIF, info reports version "gif" and memory 0.
    EXPECT_EQ(RunTool({"info", gif}).m_strOut,
              "{\"width\":17,\"height\":9,\"frames\":3,\"default_time\":10,\"times\":[7,4,12],"
              "\"memory\":0,\"version\":\"gif\"}\n");

    struct Case {
        std::string path;
        std::string message;
    };
    WriteFile(PathOf("junk.tvm"), {1, 2, 3});
    // A missing file and unreadable bytes both fail with CLI_FAILED and nothing on standard
    // output. Each writes one line of standard error prefixed by the program name, and Named adds
    // the path only when the message lacks it.
    for (const Case& c : {Case{PathOf("none.tvm"), PathOf("none.tvm") + " was not found."},
                          Case{PathOf("junk.tvm"), "Unexpected file format."}}) {
        const CRun run = RunTool({"info", c.path});
        EXPECT_EQ(run.m_nStatus, CLI_FAILED);
        EXPECT_EQ(run.m_strOut, "");
        EXPECT_EQ(run.m_strErr, "tavimoro-cli: " + Named(c.path, c.message) + "\n");
    }
}

TEST_F(Cli, ConvertWritesWhatTheOutputNameAsksFor) {
    const std::string tvm = SaveAnimation("walk.tvm", 20, 6, {0, 3});
    CTavimoroDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(tvm).IsOk());
    // The document's own GIF export is the reference; the tool must write byte-identical output.
    ASSERT_TRUE(doc.ExportGif(PathOf("reference.gif")).IsOk());

    ASSERT_EQ(RunTool({"convert", tvm, PathOf("out.gif")}).m_nStatus, CLI_OK);
    EXPECT_EQ(ReadFile(PathOf("out.gif")), ReadFile(PathOf("reference.gif")));

    // And back: the GIF as an animation file, version 003.
    const CRun back = RunTool({"convert", PathOf("out.gif"), PathOf("back.tvm")});
    ASSERT_EQ(back.m_nStatus, CLI_OK) << back.m_strErr;
    // Frame 0 had time 0 and came back as 10, the default it was exported with; frame 1 keeps 3.
    EXPECT_EQ(TimesOf(PathOf("back.tvm")), (std::vector<int>{10, 3}));
    // The extension is matched regardless of case, and a .tvm to .tvm convert reproduces the input
    // bytes.
    ASSERT_EQ(RunTool({"convert", tvm, PathOf("copy.TVM")}).m_nStatus, CLI_OK);
    EXPECT_EQ(ReadFile(PathOf("copy.TVM")), ReadFile(tvm));

    // One BMP per frame: a four-digit number from 0000 goes before the extension. Two frames make
    // 0000 and 0001 and no 0002.
    const CRun bmp = RunTool({"convert", tvm, PathOf("frame.bmp")});
    ASSERT_EQ(bmp.m_nStatus, CLI_OK) << bmp.m_strErr;
    EXPECT_TRUE(std::filesystem::exists(PathOf("frame0000.bmp")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("frame0001.bmp")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("frame0002.bmp")));

    // PNG files, named as the BMP ones (always ".png"), the bytes the editor's export writes.
    ASSERT_TRUE(doc.ExportPngs(PathOf("reference.png")).IsOk());
    // "frame.PNG" still yields lower-case ".png" names.
    const CRun png = RunTool({"convert", tvm, PathOf("frame.PNG")});
    ASSERT_EQ(png.m_nStatus, CLI_OK) << png.m_strErr;
    for (const char* number : {"0000", "0001"})
        EXPECT_EQ(ReadFile(PathOf(std::string("frame") + number + ".png")),
                  ReadFile(PathOf(std::string("reference") + number + ".png")))
            << number;
    EXPECT_FALSE(std::filesystem::exists(PathOf("frame0002.png")));

    // Failures leave an existing output as it was.
    const std::string keep = PathOf("keep.gif");
    WriteFile(keep, {'o', 'l', 'd'});
    // The count is taken after keep.gif exists; no failure below may add a file.
    const std::size_t files = CountFiles();
    CRun run = RunTool({"convert", PathOf("missing.tvm"), keep});
    EXPECT_EQ(run.m_nStatus, CLI_FAILED);
    EXPECT_EQ(run.m_strErr, "tavimoro-cli: " + PathOf("missing.tvm") + " was not found.\n");
    // An unsupported extension is a usage error whose message lists the accepted ones.
    run = RunTool({"convert", tvm, PathOf("walk.jpg")});
    EXPECT_EQ(run.m_nStatus, CLI_USAGE);
    EXPECT_NE(run.m_strErr.find(".tvm, .gif, .bmp, .png, .mp4, .webm or .webp"), std::string::npos);
    // A folder that does not exist is a CLI_FAILED error, not a usage error, and it still writes a
    // message.
    run = RunTool({"convert", tvm, PathOf("no/such/folder/x.gif")});
    EXPECT_EQ(run.m_nStatus, CLI_FAILED);
    EXPECT_NE(run.m_strErr, "");
    EXPECT_EQ(ReadFile(keep), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(CountFiles(), files);
}

TEST_F(Cli, MergePlacesFramesByTheFilesVersion) {
    const std::string base = SaveAnimation("base.tvm", 16, 2, {1, 2, 3, 4, 5});
    const std::string newer = SaveAnimation("newer.tvm", 16, 2, {7, 8, 9}, 30, 1);
    const std::string out = PathOf("out.tvm");

    // Version 003 appends, takes the default time exposure and the memory store.
    CRun run = RunTool({"merge", base, newer, "2", out});
    // AT 2 is valid for five frames, yet it does not change where a version-003 file's frames go.
    ASSERT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    EXPECT_EQ(TimesOf(out), (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9}));
    EXPECT_NE(RunTool({"info", out}).m_strOut.find("\"default_time\":30"), std::string::npos);
    EXPECT_NE(RunTool({"info", out}).m_strOut.find("\"memory\":1"), std::string::npos);

    // Version 001 goes before frame AT.
    const std::string older = PathOf("older.tvm");
    WriteFile(older, Version001(16, 2, 5, {60, 61}));
    run = RunTool({"merge", base, older, "2", out});
    ASSERT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    // Base's frames 1 and 2 stay first, then the version-001 frames 60 and 61, then 3, 4 and 5.
    EXPECT_EQ(TimesOf(out), (std::vector<int>{1, 2, 60, 61, 3, 4, 5}));

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string fresh = PathOf("fresh.tvm");
    // With five base frames, AT must be from 0 to 4: 5, -1 and a non-number all get the range
    // message. A GIF as OTHER points to import-gif, and a non-.tvm output or a missing argument is
    // also a usage error.
    for (const Case& c : {Case{{"merge", base, newer, "5", fresh}, "from 0 to 4"},
                          Case{{"merge", base, newer, "-1", fresh}, "from 0 to 4"},
                          Case{{"merge", base, newer, "x", fresh}, "from 0 to 4"},
                          Case{{"merge", base, PathOf("w.gif"), "0", fresh}, "import-gif"},
                          Case{{"merge", base, newer, "0", PathOf("out.gif")}, "must end in .tvm"},
                          Case{{"merge", base, newer, "0"}, "merge takes"}}) {
        run = RunTool(c.args);
        EXPECT_EQ(run.m_nStatus, CLI_USAGE) << c.message;
        EXPECT_NE(run.m_strErr.find(c.message), std::string::npos) << run.m_strErr;
        // No refused merge creates the output file.
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

TEST_F(Cli, ImportGifInsertsBeforeFrameAt) {
    const std::string base = SaveAnimation("base.tvm", 16, 2, {1, 2, 3, 4, 5});
    const std::string clip = SaveAnimation("clip.tvm", 16, 2, {40, 41});
    const std::string gif = PathOf("clip.gif");
    ASSERT_EQ(RunTool({"convert", clip, gif}).m_nStatus, CLI_OK);
    const std::string out = PathOf("out.tvm");

    // With AT 2, the GIF's two frames, with delays 40 and 41, come in before base's frame 2.
    CRun run = RunTool({"import-gif", base, gif, "2", out});
    ASSERT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    EXPECT_EQ(TimesOf(out), (std::vector<int>{1, 2, 40, 41, 3, 4, 5}));
    CTavimoroDoc merged;
    ASSERT_TRUE(merged.OnOpenDocument(out).IsOk());
    // The GIF's first frame was clip's frame 0, inked at (0, 0).
    EXPECT_EQ(merged.GetFrameDC(2)->GetPixel(0, 0), CR_BLACK);
    // (1, 0) is white in clip's frame 0 and black in its frame 1, so the imported frames keep
    // their order and pixels.
    EXPECT_EQ(merged.GetFrameDC(2)->GetPixel(1, 0), CR_WHITE);
    EXPECT_EQ(merged.GetFrameDC(3)->GetPixel(1, 0), CR_BLACK);

    // Base has five frames, so 7 is out of range: a usage error that creates nothing.
    EXPECT_EQ(RunTool({"import-gif", base, gif, "7", PathOf("fresh.tvm")}).m_nStatus, CLI_USAGE);
    EXPECT_FALSE(std::filesystem::exists(PathOf("fresh.tvm")));
}

// Whatever keeps OTHER or IN from coming in whole, OUT is left as it was and the tool says
// why; an import that stops half-way is no merge.
TEST_F(Cli, AnImportThatDoesNotCompleteWritesNothing) {
    const std::string base = SaveAnimation("base.tvm", 16, 2, {1, 2, 3});
    const std::string newer = SaveAnimation("newer.tvm", 16, 2, {7, 8, 9}, 30, 1);
    // A 20-wide animation, for the size-mismatch cases.
    const std::string wide = SaveAnimation("wide.tvm", 20, 2, {1});
    Bytes bytes = ReadFile(newer);
    bytes.resize(bytes.size() - 5); // inside the memory record, after every frame
    WriteFile(PathOf("cut.tvm"), bytes);
    bytes = ReadFile(newer);
    // The second frame record (after the 22-byte header and a record of 6 + 4 bytes) claims
    // more bytes than a frame has.
    bytes[22 + 10 + 2 + 1] = 0x10;
    WriteFile(PathOf("oversized.tvm"), bytes);
    // Eight bytes that are no animation, for the format error.
    WriteFile(PathOf("junk.tvm"), {'n', 'o', 't', ' ', 'a', 'n', 'i', 'm'});

    const std::string clip = SaveAnimation("clip.tvm", 16, 2, {40, 41, 42, 43});
    ASSERT_EQ(RunTool({"convert", clip, PathOf("clip.gif")}).m_nStatus, CLI_OK);
    ASSERT_EQ(RunTool({"convert", wide, PathOf("wide.gif")}).m_nStatus, CLI_OK);
    // Three colours of four in use: a conversion, which the tool does not make.
    using namespace colourgif;
    Bytes three;
    for (int i = 0; i < 32; ++i)
        three.push_back(static_cast<std::uint8_t>(i % 3));
    WriteFile(PathOf("four.gif"), BuildGif(16, 2, {BLACK, WHITE, RED, BLUE},
                                           {CImageSpec{0, 0, 16, 2, three, 0, -1, {}, false, 0}}));
    bytes = ReadFile(PathOf("clip.gif"));
    bytes.resize(bytes.size() - 40); // inside the second image
    WriteFile(PathOf("cut.gif"), bytes);

    const std::string out = PathOf("out.tvm");
    // out holds "old" before every case and must hold exactly that after each one.
    WriteFile(out, {'o', 'l', 'd'});
    const std::size_t files = CountFiles();
    struct Case {
        const char* command;
        std::string input;
        std::string message;
        bool bScarce = false; // the machine has almost no memory left
    };
    // Messages are compared whole after Named. The GIF cases share "Cannot load or import the
    // picture." and add the reason on a second line where there is one. base given to import-gif
    // is a .tvm file, so it fails as a picture.
    const Case cases[] = {
        {"merge", wide,
         wide + " is 20 x 2 pixels and this animation 16 x 2.\nOnly an animation of the same "
                "size can be imported."},
        {"merge", PathOf("cut.tvm"), PathOf("cut.tvm") + " ends unexpectedly."},
        {"merge", PathOf("oversized.tvm"), "Unexpected file format."},
        {"merge", PathOf("junk.tvm"), "Unexpected file format."},
        {"merge", PathOf("none.tvm"), PathOf("none.tvm") + " was not found."},
        {"merge", newer, "There is not enough memory to import " + newer + ".", true},
        {"import-gif", PathOf("wide.gif"),
         "Cannot load or import the picture.\nThe GIF animation is 20 x 2 pixels and this "
         "animation 16 x 2."},
        {"import-gif", PathOf("four.gif"),
         "Cannot load or import the picture.\nTotal number of colors is greater than 2. "
         "Warning !"},
        {"import-gif", PathOf("cut.gif"), "Cannot load or import the picture."},
        {"import-gif", base, "Cannot load or import the picture."},
        {"import-gif", PathOf("none.gif"), PathOf("none.gif") + " was not found."},
        {"import-gif", PathOf("clip.gif"),
         "There is not enough memory to import " + PathOf("clip.gif") + ".", true},
    };
    // Each case merges or imports at AT 1 into the three-frame base.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.input);
        // Enough for the base's three frames of 16 x 2 (4 bytes each), too little for the
        // four frames or entries that would come in.
        const AvailableMemoryQuery old =
            c.bScarce ? SetAvailableMemoryQuery([] { return std::uint64_t{3 * 4}; }) : nullptr;
        const CRun run = RunTool({c.command, base, c.input, "1", out});
        if (c.bScarce)
            SetAvailableMemoryQuery(old);
        // Every case fails with CLI_FAILED, never a usage error, because the arguments are well
        // formed.
        EXPECT_EQ(run.m_nStatus, CLI_FAILED);
        EXPECT_EQ(run.m_strErr, "tavimoro-cli: " + Named(c.input, c.message) + "\n");
        EXPECT_EQ(ReadFile(out), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(CountFiles(), files);
    }
}

// Each input is read once, from start to end: a pipe in place of any input file gives the
// same answer and the same output.
TEST_F(Cli, EveryCommandReadsPipesAsFiles) {
    const std::string base = SaveAnimation("base.tvm", 16, 2, {1, 2, 3}, 10, 1);
    const std::string newer = SaveAnimation("newer.tvm", 16, 2, {7, 8}, 30, 1);
    const std::string gif = PathOf("clip.gif");
    ASSERT_EQ(RunTool({"convert", newer, gif}).m_nStatus, CLI_OK);
    struct Case {
        std::vector<std::string> args; // "OUT" stands for the output file
        std::vector<std::size_t> inputs;
    };
    const Case cases[] = {
        {{"info", base}, {1}},
        {{"convert", base, "OUT.gif"}, {1}},
        {{"convert", base, "OUT.tvm"}, {1}},
        {{"merge", base, newer, "1", "OUT.tvm"}, {1, 2}},
        {{"import-gif", base, gif, "1", "OUT.tvm"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // Builds two argument lists: one with files, one with /dev/fd paths of pipes at the input
        // positions. "OUT.ext" becomes "files.ext" or "pipes.ext", so both runs write separate
        // outputs of the same type.
        std::vector<std::string> fromFiles = c.args;
        std::vector<std::string> fromPipes = c.args;
        std::vector<int> readEnds;
        for (std::string& arg : fromFiles)
            if (arg.starts_with("OUT"))
                arg = PathOf("files" + arg.substr(3));
        for (std::string& arg : fromPipes)
            if (arg.starts_with("OUT"))
                arg = PathOf("pipes" + arg.substr(3));
        for (std::size_t input : c.inputs) {
            // Small files: the whole content fits in the pipe before the tool reads it.
            int fds[2];
            ASSERT_EQ(::pipe(fds), 0);
            // The pipe gets the input file's bytes, then its write end is closed, so the tool
            // reads to end of file instead of waiting.
            const Bytes content = ReadFile(c.args[input]);
            ASSERT_EQ(::write(fds[1], content.data(), content.size()),
                      static_cast<ssize_t>(content.size()));
            ::close(fds[1]);
            readEnds.push_back(fds[0]);
            // RunTool runs in this process, so /dev/fd/N names the pipe read end opened here.
            fromPipes[input] = "/dev/fd/" + std::to_string(fds[0]);
        }
        const CRun files = RunTool(fromFiles);
        const CRun pipes = RunTool(fromPipes);
        // Read ends are closed after both runs, whether or not the tool read them.
        for (int fd : readEnds)
            ::close(fd);
        EXPECT_EQ(files.m_nStatus, CLI_OK) << files.m_strErr;
        EXPECT_EQ(pipes.m_nStatus, CLI_OK) << pipes.m_strErr;
        // info's JSON on standard output and the written files must match byte for byte between
        // file and pipe inputs.
        EXPECT_EQ(pipes.m_strOut, files.m_strOut);
        if (c.args.back().starts_with("OUT")) {
            EXPECT_EQ(ReadFile(fromPipes.back()), ReadFile(fromFiles.back()));
        }
    }
}

// Named pipes in the built program: a second open would wait for a writer that never
// comes.
TEST_F(Cli, TheProgramReadsFifosOnce) {
    ::signal(SIGPIPE, SIG_IGN);
    // SIGPIPE is ignored, so a writer thread whose FIFO reader has gone gets an error from write
    // instead of killing the test process.
    const std::string base = SaveAnimation("base.tvm", 16, 2, {1, 2, 3});
    const std::string newer = SaveAnimation("newer.tvm", 16, 2, {7, 8}, 30, 1);
    ASSERT_EQ(RunTool({"convert", newer, PathOf("clip.gif")}).m_nStatus, CLI_OK);
    const Bytes gif = ReadFile(PathOf("clip.gif"));
    // merged.tvm is made from regular files and is the expected output of the FIFO merge.
    ASSERT_EQ(RunTool({"merge", base, newer, "0", PathOf("merged.tvm")}).m_nStatus, CLI_OK);

    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, Bytes>> fifos; // name, content
        std::string out;
        Bytes expected;
    };
    // The convert case has no expected bytes; its output is checked by frame times instead.
    const Case cases[] = {
        {{"convert", PathOf("in.gif"), PathOf("back.tvm")},
         {{PathOf("in.gif"), gif}},
         PathOf("back.tvm"),
         {}},
        {{"merge", PathOf("a.tvm"), PathOf("b.tvm"), "0", PathOf("out.tvm")},
         {{PathOf("a.tvm"), ReadFile(base)}, {PathOf("b.tvm"), ReadFile(newer)}},
         PathOf("out.tvm"),
         ReadFile(PathOf("merged.tvm"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::thread> writers;
        for (const auto& [name, content] : c.fifos) {
            // Each FIFO gets a writer thread. Its open for writing blocks until a reader opens the
            // FIFO, so only the tool's open lets the thread write.
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
            // name and content are copied into the lambda, so the thread does not depend on the
            // case's storage.
            writers.emplace_back([name = name, content = content] {
                const int fd = ::open(name.c_str(), O_WRONLY);
                if (fd >= 0) {
                    (void)!::write(fd, content.data(), content.size());
                    ::close(fd);
                }
            });
        }
        // Spawn runs the built program, whose own descriptors are the FIFOs' readers.
        const CRun run = Spawn(c.args);
        // Release a writer still waiting for its reader.
        for (const auto& fifo : c.fifos) {
            // A non-blocking read open pairs with any writer still blocked in open. Closing it at
            // once makes that writer's write fail, and with SIGPIPE ignored that is only an error
            // return.
            const int fd = ::open(fifo.first.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        // All writers are joined before the next case.
        for (std::thread& writer : writers)
            writer.join();
        EXPECT_EQ(run.m_nStatus, 0) << run.m_strErr;
        if (!c.expected.empty()) {
            EXPECT_EQ(ReadFile(c.out), c.expected);
        } else {
            // The GIF made from newer keeps its times 7 and 8 when converted back.
            EXPECT_EQ(TimesOf(c.out), (std::vector<int>{7, 8}));
        }
    }
}

// A convert stopped at any moment by Ctrl-C, TERM, HUP or kill -9 leaves the input, no
// output or a whole one, and nothing else.
TEST_F(Cli, AStoppedConvertLeavesNoTemporaryFile) {
    // Most of a run is compressing the frames into the GIF, with the output open.
    std::vector<int> times(16, 5);
    // Sixteen frames of 1024 x 1024 at time 5, so a run lasts long enough to be stopped part-way.
    const std::string input = SaveAnimation("in.tvm", 1024, 1024, times);
    const std::string output = PathOf("out.gif");
    // Starts the built program on input and output with standard output and error sent to
    // /dev/null; only the files it leaves matter.
    auto start = [&input, &output] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(TAVIMORO_CLI_PATH, TAVIMORO_CLI_PATH, "convert", input.c_str(), output.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    };
    // One whole run, timed, gives the moments to stop the others at.
    const auto began = std::chrono::steady_clock::now();
    int status = 0;
    // The first run is waited for in full, and its elapsed time sets the stopping moments.
    ASSERT_GT(::waitpid(start(), &status, 0), 0);
    const auto whole = std::chrono::steady_clock::now() - began;
    const Bytes complete = ReadFile(output);
    ASSERT_FALSE(complete.empty());
    // The complete GIF moves aside as whole.gif, so each later run starts with no out.gif and the
    // expected listing always includes it.
    std::filesystem::rename(output, PathOf("whole.gif"));

    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        // eighth takes 1, 3, 5 and 7, so each signal stops runs at one, three, five and seven
        // eighths of the timed run: 16 runs in all.
        for (int eighth = 1; eighth < 8; eighth += 2) {
            SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(eighth) +
                         "/8 of a run");
            std::filesystem::remove(output);
            const pid_t pid = start();
            ASSERT_GE(pid, 0);
            // Sleeps whole * eighth / 8; for example, a 2-second run with eighth 3 sleeps 750 ms.
            std::this_thread::sleep_for(whole * eighth / 8);
            ::kill(pid, signal);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(m_dir))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            // Either the stopped run had finished, so out.gif equals the complete output, or it
            // left no out.gif. Either way only the listed names may exist, so no temporary file
            // remains.
            if (std::filesystem::exists(output)) {
                EXPECT_EQ(names, (std::vector<std::string>{"in.tvm", "out.gif", "whole.gif"}));
                EXPECT_EQ(ReadFile(output), complete);
            } else {
                EXPECT_EQ(names, (std::vector<std::string>{"in.tvm", "whole.gif"}));
            }
        }
    }
}

TEST_F(Cli, HelpDescribesEveryCommandAndMistakesAreUsageErrors) {
    // --help succeeds, and its text on standard output names each command's form.
    const CRun help = RunTool({"--help"});
    EXPECT_EQ(help.m_nStatus, CLI_OK);
    for (const char* word :
         {"info FILE", "convert IN OUT", "new WIDTHxHEIGHT OUT.tvm",
          "merge BASE.tvm OTHER.tvm AT OUT.tvm", "import-gif BASE.tvm IN.gif AT OUT.tvm", "--help"})
        EXPECT_NE(help.m_strOut.find(word), std::string::npos) << word;

    // No arguments, an unknown command and wrong argument counts are all usage errors, with empty
    // standard output and a message on standard error.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"frobnicate"},
                                                 {"info"},
                                                 {"info", "a", "b"},
                                                 {"convert", "a"},
                                                 {"new", "160x120"},
                                                 {"import-gif", "a", "b", "0"}}) {
        const CRun run = RunTool(args);
        EXPECT_EQ(run.m_nStatus, CLI_USAGE) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(run.m_strOut, "");
        EXPECT_NE(run.m_strErr, "");
    }
}

TEST_F(Cli, TheProgramAnswersThroughItsOutputAndExitStatus) {
    const std::string path = PathOf("anim.tvm");
    // Through the real process, the exit status is 0 for success, 1 for the missing file and 2 for
    // a refused size, with the same text RunTool gives.
    CRun run = Spawn({"new", "40x30", path});
    EXPECT_EQ(run.m_nStatus, 0) << run.m_strErr;
    run = Spawn({"info", path});
    EXPECT_EQ(run.m_nStatus, 0);
    EXPECT_EQ(run.m_strOut, "{\"width\":40,\"height\":30,\"frames\":1,\"default_time\":10,"
                            "\"times\":[0],\"memory\":0,\"version\":\"003\"}\n");
    run = Spawn({"info", PathOf("none.tvm")});
    EXPECT_EQ(run.m_nStatus, 1);
    EXPECT_EQ(run.m_strOut, "");
    EXPECT_EQ(run.m_strErr, "tavimoro-cli: " + PathOf("none.tvm") + " was not found.\n");
    run = Spawn({"new", "5x5", path});
    EXPECT_EQ(run.m_nStatus, 2);
    EXPECT_EQ(Spawn({"--help"}).m_nStatus, 0);
}

// Files and pipes shaped to cost gigabytes or never end: each is refused for what it is, or
// taken, and the message names the file. (Their time and memory: scripts/hostile_inputs.sh.)
TEST_F(Cli, HostileInputsAreRefusedOrTakenForWhatTheyAre) {
    ::signal(SIGPIPE, SIG_IGN);
    // The .tvm pipe claims 8 GiB: the check that matters is the stream's, not the machine's.
    const AvailableMemoryQuery old = SetAvailableMemoryQuery([] { return UINT64_MAX; });
    // Builds a GIF header for a square screen whose side fits in one byte, followed by tail; only
    // the side varies between calls.
    auto screen = [](unsigned side, std::vector<std::uint8_t> tail) {
        Bytes b{'G',
                'I',
                'F',
                '8',
                '9',
                'a',
                static_cast<std::uint8_t>(side),
                0,
                static_cast<std::uint8_t>(side),
                0,
                0x80,
                0,
                0,
                0,
                0,
                0,
                255,
                255,
                255};
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // A 1 x 1 image at (0, 0): black.
    const Bytes tiny{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    // One interlaced image claiming 65535 x 65535, its codes strings of up to 4091 pixels.
    Bytes huge{0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 2};
    {
        Bytes stream;
        // bits holds the pending bits, count how many there are, and width the current code size.
        // Each step places code min(next, 4095) above the pending bits and emits whole bytes,
        // lowest first.
        std::uint32_t bits = 4 | 0 << 3; // clear, then pixel 0
        int count = 6;
        int width = 3;
        for (unsigned next = 6, n = 0; n < 20000; ++n) {
            bits |= std::min(next, 4095u) << count;
            for (count += width; count >= 8; count -= 8, bits >>= 8)
                stream.push_back(static_cast<std::uint8_t>(bits));
            // next counts up to 4096, and width grows by one each time next reaches 1 << width, up
            // to 12. Example: next 7 becomes 8 = 1 << 3, so width goes from 3 to 4. Once next is
            // 4096, every code is 4095 at 12 bits.
            if (next < 4096 && ++next == (1u << width) && width < 12)
                ++width;
        }
        // Splits the stream into data blocks of at most 255 bytes, each preceded by its length;
        // 1000 bytes would make blocks of 255, 255, 255 and 235.
        for (std::size_t i = 0; i < stream.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, stream.size() - i);
            huge.push_back(static_cast<std::uint8_t>(n));
            huge.insert(huge.end(), stream.begin() + static_cast<long>(i),
                        stream.begin() + static_cast<long>(i + n));
        }
        huge.push_back(0);
        huge.push_back(0x3B);
    }
    // huge.gif puts the 65535-square interlaced image on a 64 x 64 screen; info is expected to
    // take it as one frame.
    WriteFile(PathOf("huge.gif"), screen(64, huge));
    Bytes partial = screen(16, tiny);
    WriteFile(PathOf("sparse.gif"), partial);
    // Extended to 3 GiB: the bytes after the tiny image read as zeros, and the file need not
    // occupy disk space.
    std::filesystem::resize_file(PathOf("sparse.gif"), std::uint64_t{3} << 30);
    Bytes many = screen(2, {});
    // 65536 copies of the one-pixel image, one more than the expected message allows.
    for (int i = 0; i < 65536; ++i)
        many.insert(many.end(), tiny.begin(), tiny.end());
    many.push_back(0x3B);
    WriteFile(PathOf("many.gif"), many);
    Bytes empty{11,  'T',  'A',  'V', 'I', 'M', 'O', 'R', 'O', '0', '0',
                '3', 0xFF, 0xFF, 0,   4,   0,   4,   10,  0,   0,   0};
    // 65535 zeroed six-byte blocks follow the 22-byte header.
    empty.resize(empty.size() + 65535 * 6, 0);

    struct Case {
        const char* name;
        Bytes fifo;        // served through a FIFO of this name, when not empty
        bool endless;      // the FIFO goes on with zeros for ever
        std::string error; // "" when taken
    };
    const Case cases[] = {
        {"huge.gif", {}, false, ""},
        {"zeros.gif", screen(16, {}), true, "The GIF file is damaged between its blocks."},
        {"sparse.gif", {}, false, "The GIF file is damaged between its blocks."},
        {"many.gif", {}, false, "The GIF file has more than 65535 images."},
        {"empty.tvm", empty, false, "Unexpected file format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.name);
        std::thread writer;
        if (!c.fifo.empty()) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            // Writes the case's bytes; for the endless case it then writes 64 KiB of zeros at a
            // time until write fails, once the tool has closed its end.
            writer = std::thread([&path, &c] {
                const int fd = ::open(path.c_str(), O_WRONLY);
                bool ok = fd >= 0 && ::write(fd, c.fifo.data(), c.fifo.size()) >= 0;
                const Bytes zeros(64 * 1024, 0);
                while (ok && c.endless)
                    ok = ::write(fd, zeros.data(), zeros.size()) > 0;
                if (fd >= 0)
                    ::close(fd);
            });
        }
        // info opens path whether it is a regular file or a FIFO; the writer is joined only after
        // the tool returns.
        const CRun run = RunTool({"info", path});
        if (writer.joinable())
            writer.join();
        if (c.error.empty()) {
            EXPECT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
            EXPECT_NE(run.m_strOut.find("\"frames\":1,"), std::string::npos) << run.m_strOut;
        } else {
            EXPECT_EQ(run.m_nStatus, CLI_FAILED);
            // rfind from position 0 tests that standard error starts with the program name and the
            // path, so every refusal names the file.
            EXPECT_EQ(run.m_strErr.rfind("tavimoro-cli: " + path + ": ", 0), 0u) << run.m_strErr;
            EXPECT_NE(run.m_strErr.find(c.error), std::string::npos) << run.m_strErr;
        }
    }
    // Restores the saved memory query for later tests.
    SetAvailableMemoryQuery(old);
}
