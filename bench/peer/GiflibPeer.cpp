// gif-peer: the same whole-file work as `tavimoro-cli convert`, done with giflib, so the file
// tool can be timed beside it as whole processes. giflib is used the fast way: one
// EGifPutLine per row when encoding, one DGifGetLine per image into one reused buffer when
// decoding. It also makes the benchmark's input animations.
//
//   gif-peer make drawing|random OUT.tvm   500 frames of 320 x 240, time exposure 4
//   gif-peer encode IN.tvm OUT.gif         an animation file (version 003) to a looping GIF
//   gif-peer decode IN.gif OUT.tvm         a two-colour GIF to an animation file
//
// Only the animation files this program and the file tool write are read: version 003, rows
// of whole 16-bit words as the frame layout has them.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int FRAMES = 500;
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr int TIME = 4;
constexpr char MAGIC[] = "TAVIMORO003";
// 22 bytes: the length byte, the 11 magic characters and five 16-bit words.
constexpr std::size_t HEAD = 1 + 11 + 5 * 2;

[[noreturn]] void Die(const std::string& text) {
    std::fprintf(stderr, "gif-peer: %s\n", text.c_str());
    std::exit(1);
}

// Rounds the width up to whole 16-bit words and gives bytes per row. Example: 320 gives 40, and
// 321 gives 42.
std::size_t GetStride(int width) {
    return (static_cast<std::size_t>(width) + 15) / 16 * 2;
}

void PutWord(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// 32 bits as two little-endian words, low word first.
void PutLong(Bytes& out, std::uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

// Reads a little-endian word; the caller must make sure both bytes exist.
unsigned GetWord(const Bytes& in, std::size_t at) {
    return in[at] | (in[at + 1] << 8);
}

Bytes ReadFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        Die(std::string("cannot open ") + path);
    Bytes bytes;
    std::uint8_t chunk[1 << 16];
    std::size_t got;
    // Reads 64 KiB at a time until fread returns 0, so a read error ends the file just as its end
    // does.
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// Written and synced, as the file tool's safe writer does.
void WriteFile(const char* path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fflush(file) != 0 || ::fsync(fileno(file)) != 0 || std::fclose(file) != 0)
        Die(std::string("cannot write ") + path);
}

// Decode writes 0 frames here and patches bytes 12 and 13 once it has counted the images.
Bytes MakeHead(int frames, int width, int height) {
    Bytes out;
    out.push_back(11);
    out.insert(out.end(), MAGIC, MAGIC + 11);
    PutWord(out, static_cast<unsigned>(frames));
    PutWord(out, static_cast<unsigned>(width));
    PutWord(out, static_cast<unsigned>(height));
    PutWord(out, 10); // default time exposure
    PutWord(out, 0);  // memory entries
    return out;
}

// A ring that moves, a wavy line and scattered dots, as drawings look; or random ink.
int Make(bool random, const char* path) {
    const std::size_t stride = GetStride(WIDTH);
    Bytes out = MakeHead(FRAMES, WIDTH, HEIGHT);
    // A fixed seed makes each run of the same mode write the same file.
    std::mt19937 rng(11);
    Bytes bits(stride * HEIGHT);
    for (int f = 0; f < FRAMES; ++f) {
        std::fill(bits.begin(), bits.end(), 0xFF);
        // The ring's centre moves 3 pixels a frame and wraps within half the width. Example: frame
        // 0 gives 80, frame 53 gives 239, frame 54 gives 82.
        const int cx = WIDTH / 4 + (f * 3) % (WIDTH / 2), cy = HEIGHT / 2, r = HEIGHT / 5;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // In random mode rng runs for every pixel. Otherwise a pixel is ink near the ring
                // (|d2 - r²| < 3r; with r 48 that is within 144 of 2304). It is also ink on the
                // wavy line at row 180 or 181, switching every 7 columns, or on sparse dots below
                // it.
                const bool ink = random ? (rng() & 1) != 0
                                        : std::abs(d2 - r * r) < 3 * r ||
                                              y == HEIGHT * 3 / 4 + (x / 7 + f) % 2 ||
                                              (y > HEIGHT * 3 / 4 && (x + y + f) % 23 == 0);
                if (ink)
                    bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] &=
                        static_cast<std::uint8_t>(~(0x80u >> (x % 8)));
            }
        PutWord(out, TIME);
        PutLong(out, static_cast<std::uint32_t>(bits.size()));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    WriteFile(path, out);
    return 0;
}

// Byte b as eight colour indices, leftmost pixel first.
const std::array<std::array<GifPixelType, 8>, 256>& GetExpandTable() {
    static const auto table = [] {
        std::array<std::array<GifPixelType, 8>, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                t[b][i] = static_cast<GifPixelType>((b >> (7 - i)) & 1);
        return t;
    }();
    return table;
}

int Encode(const char* in, const char* outPath) {
    const Bytes file = ReadFile(in);
    // Only the header is checked here; frame records are checked one by one as they are read.
    if (file.size() < HEAD || file[0] != 11 || std::memcmp(&file[1], MAGIC, 11) != 0)
        Die("not an animation file of version 003");
    const int frames = static_cast<int>(GetWord(file, 12));
    const int width = static_cast<int>(GetWord(file, 14));
    const int height = static_cast<int>(GetWord(file, 16));
    const int defaultTime = static_cast<int>(GetWord(file, 18));
    const std::size_t stride = GetStride(width);

    int error = 0;
    GifFileType* gif = EGifOpenFileName(outPath, false, &error);
    if (!gif)
        Die(GifErrorString(error));
    // The GIF89 form is selected because the output uses extension blocks.
    EGifSetGifVersion(gif, true);
    // Index 0 is black and index 1 white, so each bit of the file is used directly as a colour
    // index.
    static const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    // The screen description gives a colour resolution of 1 and background index 0.
    if (EGifPutScreenDesc(gif, width, height, 1, 0, map) != GIF_OK)
        Die("cannot write the screen");
    static const GifByteType LOOP[3] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
    EGifPutExtensionBlock(gif, 3, LOOP);
    EGifPutExtensionTrailer(gif);

    const auto& expand = GetExpandTable();
    // Eight spare entries, because each memcpy writes 8 pixels. Example: width 321 makes the last
    // copy fill entries 320 to 327.
    std::vector<GifPixelType> line(static_cast<std::size_t>(width) + 8);
    std::size_t at = HEAD;
    for (int f = 0; f < frames; ++f) {
        // at never passes file.size(), so this subtraction cannot wrap.
        if (file.size() - at < 6)
            Die("the animation file is cut short");
        int time = static_cast<int>(GetWord(file, at));
        const std::size_t size = GetWord(file, at + 2) | (GetWord(file, at + 4) << 16);
        at += 6;
        // A record may be longer than one frame's bits; the extra bytes are skipped by at += size.
        if (size < stride * height || file.size() - at < size)
            Die("a frame record is cut short");
        // A frame time of 0 means the header's default time.
        if (time == 0)
            time = defaultTime;
        // The frame's time becomes the delay in each image's graphic control block, which comes
        // before its image descriptor.
        GraphicsControlBlock gcb{DISPOSE_BACKGROUND, false, time, NO_TRANSPARENT_COLOR};
        GifByteType control[4];
        EGifGCBToExtension(&gcb, control);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK)
            Die("cannot write an image");
        for (int y = 0; y < height; ++y) {
            // Rows are read at the file's stride. Padding bits past the width land in line's spare
            // entries, and EGifPutLine gets only width pixels.
            const std::uint8_t* row = &file[at + static_cast<std::size_t>(y) * stride];
            for (int x = 0; x < width; x += 8)
                std::memcpy(&line[static_cast<std::size_t>(x)], expand[row[x / 8]].data(), 8);
            if (EGifPutLine(gif, line.data(), width) != GIF_OK)
                Die("cannot write a row");
        }
        at += size;
    }
    static const char COMMENT[] = "This GIF animation was generated by TAVIMORO.";
    EGifPutComment(gif, COMMENT);
    if (EGifCloseFile(gif, &error) != GIF_OK)
        Die(GifErrorString(error));
    GifFreeMapObject(map);
    // The file tool syncs what it writes; so does the peer.
    const int fd = ::open(outPath, O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        Die(std::string("cannot sync ") + outPath);
    ::close(fd);
    return 0;
}

int Decode(const char* in, const char* outPath) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(in, &error);
    if (!gif)
        Die(GifErrorString(error));
    const int width = gif->SWidth;
    const int height = gif->SHeight;
    const std::size_t stride = GetStride(width);
    // The whole image is decoded with one DGifGetLine call of width * height pixels into this
    // reused buffer.
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::vector<GifPixelType> image(pixels);
    Bytes out = MakeHead(0, width, height);
    // Reserving room for 1024 frames up front cuts down on reallocations while the output grows.
    out.reserve(HEAD + 1024 * (6 + stride * height));
    int frames = 0;
    int delay = 0;
    GifRecordType type;
    do {
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            Die("cannot read a record");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                Die("cannot read an extension");
            // block[0] is the sub-block's length, and the delay is the little-endian word at bytes
            // 2 and 3. It applies to every later image until another control block changes it.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                delay = block[2] | (block[3] << 8);
            // The remaining sub-blocks are read and dropped until giflib returns a null block.
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    Die("cannot read an extension");
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK)
                Die("cannot read an image");
            // Only images that cover the whole screen are accepted, so every frame fills exactly
            // stride * height bytes.
            if (gif->Image.Width != width || gif->Image.Height != height)
                Die("an image does not cover the screen");
            if (DGifGetLine(gif, image.data(), static_cast<int>(pixels)) != GIF_OK)
                Die("cannot decode an image");
            PutWord(out, static_cast<unsigned>(delay));
            PutLong(out, static_cast<std::uint32_t>(stride * height));
            const std::size_t at = out.size();
            out.resize(at + stride * height, 0);
            const GifPixelType* p = image.data();
            for (int y = 0; y < height; ++y) {
                std::uint8_t* row = &out[at + static_cast<std::size_t>(y) * stride];
                for (int x = 0; x < width; x += 8) {
                    // The last byte of a row may hold fewer than 8 pixels; its low bits stay 0, as
                    // do the padding bytes that resize zeroed.
                    const int n = std::min(8, width - x);
                    unsigned byte = 0;
                    for (int i = 0; i < n; ++i)
                        byte |= (p[i] & 1u) << (7 - i);
                    row[x >> 3] = static_cast<std::uint8_t>(byte);
                    p += n;
                }
            }
            ++frames;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    DGifCloseFile(gif, &error);
    // The frame count goes into the header's first word, bytes 12 and 13, low byte first.
    out[12] = static_cast<std::uint8_t>(frames);
    out[13] = static_cast<std::uint8_t>(frames >> 8);
    WriteFile(outPath, out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 4 && command == "make")
        return Make(std::string(argv[2]) == "random", argv[3]);
    if (argc == 4 && command == "encode")
        return Encode(argv[2], argv[3]);
    if (argc == 4 && command == "decode")
        return Decode(argv[2], argv[3]);
    std::fprintf(stderr, "usage: gif-peer make drawing|random OUT.tvm | encode IN.tvm OUT.gif | "
                         "decode IN.gif OUT.tvm\n");
    return 2;
}
