// tavimoro-cli convert to the exports with options: video read back with FFmpeg's libraries,
// the other kinds compared with the document's own export given the same options, and
// options that do not fit refused before anything is written.
#include "CliCommands.h"
#include "ScratchFolder.h"
#include "SoundSidecar.h"
#include "TavimoroDoc.h"
#include "WavBytes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The picture stream of a video: its size, each frame's start in hundredths and the colour
// of its top-left pixel, and the sound stream's codec.
struct CVideoSummary {
    // m_pts holds start times in hundredths of a second, m_corner holds colours packed as
    // 0xRRGGBB, and m_strAudio stays empty when the file has no audio stream.
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<std::int64_t> m_pts;
    std::vector<std::uint32_t> m_corner;
    std::string m_strAudio;
};

// Opens the container, picks its best video stream, and decodes every packet of that stream. For
// each frame it records the time and the top-left colour. If the file cannot be opened, the
// default, empty summary comes back.
CVideoSummary Summarise(const std::string& path) {
    CVideoSummary summary;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0)
        return summary;
    avformat_find_stream_info(format, nullptr);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            summary.m_strAudio = avcodec_get_name(format->streams[i]->codecpar->codec_id);
    const AVStream* stream = format->streams[video];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    summary.m_nWidth = stream->codecpar->width;
    summary.m_nHeight = stream->codecpar->height;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Pulls every frame the decoder has ready. It runs after each accepted packet and once more
    // after the flush.
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            // Times are rescaled to 1/100 s. With frame times 0 (meaning the default 7), 3 and 12,
            // the frames start at 0, 0+7=7 and 7+3=10.
            summary.m_pts.push_back(
                av_rescale_q(frame->best_effort_timestamp, stream->time_base, {1, 100}));
            // The scaler writes the whole first row, with room for its wide stores.
            const int stride = (frame->width * 3 + 63) / 64 * 64;
            // The row is rounded up to a multiple of 64 bytes, with 64 bytes more on top. At scale
            // 3 the width is 60, so 180 bytes round up to 192 and the buffer holds 256.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(stride) + 64, 0);
            std::uint8_t* rgb = row.data();
            std::uint8_t* planes[] = {rgb};
            const int strides[] = {stride};
            // The target size equals the source size and uses point sampling, so only the pixel
            // format changes. A context is made for each frame from that frame's own format.
            SwsContext* sws = sws_getContext(frame->width, frame->height,
                                             static_cast<AVPixelFormat>(frame->format),
                                             frame->width, frame->height, AV_PIX_FMT_RGB24,
                                             SWS_POINT, nullptr, nullptr, nullptr);
            // Converts only a one-row slice starting at row 0, which is all the top-left pixel
            // needs.
            sws_scale(sws, frame->data, frame->linesize, 0, 1, planes, strides);
            sws_freeContext(sws);
            // Packs R, G and B into 0xRRGGBB; paper F0E0D0 reads back as 0xF0E0D0.
            summary.m_corner.push_back(std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2]);
        }
    };
    // Only packets of the chosen video stream go to the decoder. A packet the decoder refuses
    // skips the drain, and every packet is unreferenced either way.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video && avcodec_send_packet(codec, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    // A null packet flushes the decoder, so frames it still holds after the last packet are
    // drained too.
    avcodec_send_packet(codec, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return summary;
}

// The status starts at -1, so a run that never happened cannot pass for CLI_OK. Only stderr is
// kept, for the failure messages.
struct CRun {
    int m_nStatus = -1;
    std::string m_strErr;
};

// Runs the command in process. Its standard output is discarded, and the status comes back
// together with the error text.
CRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, err.str()};
}

// Each test gets its own scratch folder, so CountFiles sees only files made by that test.
class ConvertExport : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    // 20 × 6 frames with times 0 (the default, 7), 3 and 12; frame i has a black pixel at
    // (i + 1, 1), so the top-left pixel is paper.
    std::string SaveAnimation() {
        CTavimoroDoc doc;
        doc.SetAnimSize(20, 6);
        doc.OnNewDocument();
        // Drops frame 0 before appending, so the saved file holds just the three frames built
        // below.
        doc.DeleteFrame(0);
        const int times[] = {0, 3, 12};
        for (int i = 0; i < 3; ++i) {
            const int index = doc.AppendFrame();
            doc.GetFrameDC(index)->SetPixel(i + 1, 1, CR_BLACK);
            doc.SetFrameTime(index, times[i]);
        }
        // Setting the default after the frames still makes frame 0's time of 0 play for 7
        // hundredths.
        doc.SetDefaultTime(7);
        EXPECT_TRUE(doc.OnSaveDocument(PathOf("walk.tvm")).IsOk());
        return PathOf("walk.tvm");
    }

    // Counts the entries in the scratch folder. A refused command must leave this number
    // unchanged.
    std::size_t CountFiles() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(m_dir), {}));
    }

    CScratchFolder m_scratch{"tvm-convert-"};
    // This is a reference into m_scratch, so m_scratch must stay declared above it and be built
    // first.
    const std::filesystem::path& m_dir = m_scratch.GetPath();
};

} // namespace

TEST_F(ConvertExport, VideoTakesScaleColoursLosslessAndSound) {
    const std::string tvm = SaveAnimation();
    const std::string mp4 = PathOf("walk.mp4");
    // Scale 3 turns 20 × 6 into 60 × 18. The paper is given with a '#' and mixed case and the ink
    // with neither; both forms must be accepted.
    CRun run = RunTool({"convert", tvm, mp4, "--scale", "3", "--paper", "#F0E0d0", "--ink",
                        "102030", "--lossless"});
    ASSERT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    CVideoSummary video = Summarise(mp4);
    EXPECT_EQ(video.m_nWidth, 60);
    EXPECT_EQ(video.m_nHeight, 18);
    EXPECT_EQ(video.m_pts, (std::vector<std::int64_t>{0, 7, 10}));
    // The top-left pixel is paper in all three frames, so each reads back as the paper colour.
    EXPECT_EQ(video.m_corner, (std::vector<std::uint32_t>(3, 0xF0E0D0)));
    EXPECT_EQ(video.m_strAudio, "");

    const std::string wav = PathOf("beat.wav");
    // The sound is written to disk because the tool only takes it as a path.
    const Bytes bytes = MakeWavBytes(2, 44100, 11025);
    std::ofstream(wav, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const std::string webm = PathOf("walk.webm");
    // With no --scale the video keeps the 20-pixel width, and the sound is encoded as Opus in
    // WebM.
    run = RunTool({"convert", tvm, webm, "--sound", wav});
    ASSERT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    video = Summarise(webm);
    EXPECT_EQ(video.m_nWidth, 20);
    EXPECT_EQ(video.m_pts, (std::vector<std::int64_t>{0, 7, 10}));
    EXPECT_EQ(video.m_strAudio, "opus");

    // A missing sound file fails the run, the message names that path, and no output file is left
    // behind.
    run = RunTool({"convert", tvm, PathOf("x.mp4"), "--sound", PathOf("none.wav")});
    EXPECT_EQ(run.m_nStatus, CLI_FAILED);
    EXPECT_NE(run.m_strErr.find(PathOf("none.wav")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(PathOf("x.mp4")));
}

// The sound's start and volume reach the video: the same bytes as the document's own export
// of a sound with those settings, and not those of the sound as it was read.
TEST_F(ConvertExport, SoundStartAndVolumeAreTheSoundsOwnSettings) {
    const std::string tvm = SaveAnimation();
    const std::string wav = PathOf("beat.wav");
    const Bytes bytes = MakeWavBytes(1, 48000, 24000);
    std::ofstream(wav, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    CTavimoroDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(tvm).IsOk());
    auto sound = std::make_unique<CSoundTrack>();
    ASSERT_TRUE(ReadSoundFile(wav, *sound).IsOk());
    sound->m_nStartFrame = 2;
    sound->m_nVolume = 40;
    doc.SetSound(std::move(sound));
    // These options match what the tool uses for a .webm with no --scale, colour or --lossless
    // option, so only the sound settings can make the two files differ.
    const CVideoOptions options{EVideoFormat::Webm, 1, CExportColours{}, false};
    ASSERT_TRUE(doc.ExportVideo(PathOf("ref.webm"), options).IsOk());

    CRun run = RunTool({"convert", tvm, PathOf("out.webm"), "--sound", wav, "--volume", "40",
                        "--sound-start", "2"});
    ASSERT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    // Byte equality holds only if the export gives the same output for the same input.
    EXPECT_EQ(ReadBytes(PathOf("out.webm")), ReadBytes(PathOf("ref.webm")));
    run = RunTool({"convert", tvm, PathOf("plain.webm"), "--sound", wav});
    ASSERT_EQ(run.m_nStatus, CLI_OK) << run.m_strErr;
    // The same sound without --volume or --sound-start must differ, which shows the two options
    // are not ignored.
    EXPECT_NE(ReadBytes(PathOf("plain.webm")), ReadBytes(PathOf("ref.webm")));
}

TEST_F(ConvertExport, PictureExportsAreTheDocumentsWithTheSameOptions) {
    const std::string tvm = SaveAnimation();
    CTavimoroDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(tvm).IsOk());
    // These are the ink and paper the loop passes as --ink 102030 and --paper f0e0d0.
    const CExportColours colours{0x102030, 0xF0E0D0};
    // Passing true here corresponds to --optimise, and the 2 for WebP corresponds to --scale 2.
    ASSERT_TRUE(doc.ExportGif(PathOf("ref.gif"), CGifExportOptions{colours, true}).IsOk());
    ASSERT_TRUE(doc.ExportWebp(PathOf("ref.webp"), colours, 2).IsOk());
    ASSERT_TRUE(doc.ExportPngs(PathOf("ref.png"), colours).IsOk());
    struct Case {
        std::vector<std::string> options;
        std::string out, reference;
    };
    const std::vector<std::string> inkPaper = {"--ink", "102030", "--paper", "f0e0d0"};
    for (Case c :
         {Case{{"--optimise"}, "out.gif", "ref.gif"},
          Case{{"--scale", "2"}, "out.webp", "ref.webp"}, Case{{}, "out.png", "ref.png"}}) {
        std::vector<std::string> args = {"convert", tvm, PathOf(c.out)};
        // Each case's own options come first, and the shared colours are appended after them.
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), inkPaper.begin(), inkPaper.end());
        const CRun run = RunTool(args);
        ASSERT_EQ(run.m_nStatus, CLI_OK) << c.out << ": " << run.m_strErr;
        // A PNG sequence numbers its files.
        const bool png = c.out == "out.png";
        // The sequence names its files with a four-digit frame number, so the second frame of each
        // export is compared.
        const std::string out = png ? PathOf("out0002.png") : PathOf(c.out);
        const std::string reference = png ? PathOf("ref0002.png") : PathOf(c.reference);
        EXPECT_FALSE(ReadBytes(out).empty()) << out;
        EXPECT_EQ(ReadBytes(out), ReadBytes(reference)) << c.out;
    }
}

TEST_F(ConvertExport, OptionsThatDoNotFitAreUsageErrors) {
    const std::string tvm = SaveAnimation();
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // The last message is only a prefix up to the quote, because the full output path follows it.
    const Case cases[] = {
        {{"a.mp4", "--scale", "0"}, "The scale must be an integer from 1 to 8, not '0'."},
        {{"a.mp4", "--scale", "9"}, "The scale must be an integer from 1 to 8, not '9'."},
        {{"a.webp", "--scale", "2x"}, "The scale must be an integer from 1 to 8, not '2x'."},
        {{"a.mp4", "--scale"}, "--scale needs a value."},
        {{"a.mp4", "--ink", "12345"}, "--ink takes a colour as RRGGBB (hexadecimal), not '12345'."},
        {{"a.gif", "--paper", "GG0000"},
         "--paper takes a colour as RRGGBB (hexadecimal), not 'GG0000'."},
        {{"a.mp4", "--fast"}, "Unknown option '--fast'."},
        {{"a.gif", "--scale", "2"}, "--scale is for .mp4, .webm and .webp output, not .gif."},
        {{"a.webp", "--lossless"}, "--lossless is for .mp4 and .webm output, not .webp."},
        {{"a.webp", "--sound", "s.wav"}, "--sound is for .mp4 and .webm output, not .webp."},
        {{"a.mp4", "--optimise"}, "--optimise is for .gif output, not .mp4."},
        {{"a.mp4", "--volume", "101"}, "The volume must be an integer from 0 to 100, not '101'."},
        {{"a.webm", "--sound-start", "0"},
         "The sound's start must be a frame number from 1, not '0'."},
        {{"a.gif", "--volume", "50"}, "--volume is for .mp4 and .webm output, not .gif."},
        {{"a.tvm", "--ink", "000000"},
         "--ink is for .gif, .png, .mp4, .webm and .webp output, not .tvm."},
        {{"a.jpg"}, "OUT must end in .tvm, .gif, .bmp, .png, .mp4, .webm or .webp: '"},
    };
    const std::size_t files = CountFiles();
    for (const Case& c : cases) {
        // The first word becomes the output path inside the scratch folder, and the rest are the
        // options.
        std::vector<std::string> args = {"convert", tvm, PathOf(c.words[0])};
        args.insert(args.end(), c.words.begin() + 1, c.words.end());
        const CRun run = RunTool(args);
        EXPECT_EQ(run.m_nStatus, CLI_USAGE) << c.message;
        // Every refusal must begin with the tool's name and end with the help hint, and its status
        // must be CLI_USAGE, not CLI_FAILED.
        EXPECT_NE(run.m_strErr.find("tavimoro-cli: " + c.message), std::string::npos)
            << run.m_strErr;
        EXPECT_NE(run.m_strErr.find("Try 'tavimoro-cli --help'."), std::string::npos);
    }
    // No case wrote anything, not even the .tvm output, which takes no colour option.
    EXPECT_EQ(CountFiles(), files);
}
