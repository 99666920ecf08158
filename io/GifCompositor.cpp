// The block walk of any GIF, and the canvas its images are drawn on.
#include "GifCompositor.h"

#include <algorithm>
#include <cstring>

namespace {

// The byte that opens each block between the screen and the trailer says which block follows.
constexpr std::uint8_t EXTENSION = 0x21;
constexpr std::uint8_t GRAPHIC_CONTROL = 0xF9;
constexpr std::uint8_t IMAGE = 0x2C;
constexpr std::uint8_t TRAILER = 0x3B;
// In a packed byte, this bit marks a colour table whose size is set by the low three bits.
constexpr unsigned TABLE_PRESENT = 0x80;
constexpr unsigned INTERLACED = 0x40;
constexpr std::uint8_t WHITE[3] = {0xFF, 0xFF, 0xFF};
constexpr std::uint8_t BLACK[3] = {0, 0, 0};

// An interlaced image sends every 8th row from row 0, every 8th from row 4, every 4th from
// row 2, then every 2nd from row 1; any other sends one pass of every row.
constexpr int PASS_START[4] = {0, 4, 2, 1};
// For an interlaced image 10 rows high: pass 0 sends rows 0 and 8, pass 1 row 4, pass 2 rows 2 and
// 6, and pass 3 rows 1, 3, 5, 7 and 9.
constexpr int PASS_STEP[4] = {8, 8, 4, 2};

// Rows y = start, start + step, ... below limit.
std::size_t CountPassRows(int limit, int start, int step) {
    // Ceiling division: a limit of 10 with start 4 and step 8 gives (10 - 4 + 7) / 8 = 1, the
    // single row 4; a start at or past the limit gives 0.
    return limit > start ? static_cast<std::size_t>((limit - start + step - 1) / step) : 0;
}

// Red, green and blue weighted in thousandths, so white gives 255000 and black 0; the values are
// only compared with each other.
unsigned GetLightness(const std::uint8_t* rgb) {
    return 299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2];
}

void FillWhite(CRgbPicture& picture) {
    std::fill(picture.m_rgb.begin(), picture.m_rgb.end(), 0xFF);
}

} // namespace

// Null data scans as an empty file, which ReadScreen refuses as truncated.
EGifReadStatus CGifCompositor::Scan(const std::uint8_t* data, std::size_t size) {
    return Scan(data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{});
}

// The bytes are kept in m_ownBytes so that m_bytes can point into them across every later Rewind.
EGifReadStatus CGifCompositor::Scan(std::vector<std::uint8_t> bytes) {
    m_ownBytes = std::move(bytes);
    m_input = nullptr;
    m_rewind = nullptr;
    return Scan(nullptr, nullptr);
}

EGifReadStatus CGifCompositor::Scan(GifInput input, std::function<bool()> rewind) {
    // An empty input keeps the source already set: the in-memory Scan overload arrives here with
    // nulls after filling m_ownBytes.
    if (input) {
        m_ownBytes.clear();
        m_input = std::move(input);
        m_rewind = std::move(rewind);
    }
    m_delays.clear();
    m_bCounted = false;
    m_bTwoColour = true;
    EGifReadStatus status = Start();
    if (status != GIF_READ_OK)
        return status;
    // Walked once without drawing: every image counted and its blocks checked.
    for (;;) {
        CImage image;
        status = ReadImageHead(image, m_local);
        if (status == GIF_READ_END)
            break;
        if (status != GIF_READ_OK)
            return status;
        // Checked before the push, so m_delays never holds more than MAX_IMAGES entries.
        if (m_delays.size() == MAX_IMAGES)
            return GIF_READ_TOO_MANY_IMAGES;
        int minCodeSize = 0;
        status = BeginImageData(minCodeSize);
        if (status != GIF_READ_OK)
            return status;
        // The code stream is only skipped here, so a damaged LZW stream passes Scan and is refused
        // only when ComposeNext draws that image.
        status = SkipSubBlocks();
        if (status != GIF_READ_OK)
            return status;
        m_delays.push_back(image.m_nDelay);
    }
    m_bCounted = true;
    // Taken before Rewind, so the count runs through the trailer byte.
    m_nScanned = m_bytes.GetBytesRead();
    // The return is the status Rewind leaves: ReadScreen's again for a restarted file,
    // GIF_READ_BAD_ARGUMENT when a pulled input cannot start again.
    Rewind();
    return m_nStatus;
}

// Only the screen is read; m_bCounted stays false and ComposeNext appends each delay as its frame
// is drawn.
EGifReadStatus CGifCompositor::Open(GifInput input) {
    m_ownBytes.clear();
    m_input = std::move(input);
    m_rewind = nullptr;
    m_delays.clear();
    m_bCounted = false;
    m_bTwoColour = true;
    return Start();
}

// From the first byte: the window over the file, then the screen.
EGifReadStatus CGifCompositor::Start() {
    if (m_input)
        m_bytes.Reset(m_input);
    else
        m_bytes.Reset(m_ownBytes.data(), m_ownBytes.size());
    // Kept in m_nStatus so that ComposeNext keeps refusing while the screen is bad.
    return m_nStatus = ReadScreen();
}

// A file held in memory can always restart; a pulled one only when m_rewind exists and returns
// true. After Open there is no m_rewind, so every later ComposeNext returns GIF_READ_BAD_ARGUMENT.
void CGifCompositor::Rewind() {
    if (m_input && !(m_rewind && m_rewind())) {
        m_nStatus = GIF_READ_BAD_ARGUMENT;
        return;
    }
    Start();
}

EGifReadStatus CGifCompositor::ReadScreen() {
    // Graphic control state is cleared so that a restart does not carry the last image's delay or
    // transparency into the first.
    m_nNext = 0;
    m_nDelay = 0;
    m_nDisposal = 0;
    m_nTransparent = -1;
    m_global = {};
    // Signature and version, width, height, packed byte, background, aspect ratio.
    if (!m_bytes.Has(13))
        return GIF_READ_TRUNCATED;
    // The signature and version are passed over without being checked.
    m_bytes.Advance(6);
    m_nWidth = static_cast<int>(m_bytes.TakeWord());
    m_nHeight = static_cast<int>(m_bytes.TakeWord());
    const unsigned packed = m_bytes.TakeByte();
    m_bytes.Advance(2);
    // The sides are checked before the canvas is sized from them, so the canvas never exceeds 1024
    // by 1024 pixels.
    if (m_nWidth < 1 || m_nHeight < 1 || m_nWidth > MAX_SIDE || m_nHeight > MAX_SIDE)
        return GIF_READ_BAD_SCREEN;
    if (packed & TABLE_PRESENT) {
        const EGifReadStatus status = ReadTable(packed, m_global);
        if (status != GIF_READ_OK)
            return status;
    }
    m_canvas.Create(m_nWidth, m_nHeight);
    FillWhite(m_canvas);
    return GIF_READ_OK;
}

EGifReadStatus CGifCompositor::ReadTable(unsigned packed, CTable& table) {
    // Low bits 0 give 2 entries and 7 give 256, so every table fits the 768 bytes of m_rgb.
    table.m_nCount = 2 << (packed & 7);
    const std::size_t bytes = static_cast<std::size_t>(table.m_nCount) * 3;
    if (!m_bytes.Has(bytes))
        return GIF_READ_TRUNCATED;
    std::memcpy(table.m_rgb.data(), m_bytes.Peek(), bytes);
    m_bytes.Advance(bytes);
    // A local table counts as well, so one table of more than two colours anywhere in the walk
    // clears the two-colour flag for good.
    if (table.m_nCount > 2)
        m_bTwoColour = false;
    return GIF_READ_OK;
}

EGifReadStatus CGifCompositor::ReadExtension() {
    if (!m_bytes.Has(1))
        return GIF_READ_TRUNCATED;
    const std::uint8_t label = m_bytes.TakeByte();
    for (bool first = true;; first = false) {
        if (!m_bytes.Has(1))
            return GIF_READ_TRUNCATED;
        const std::size_t length = m_bytes.TakeByte();
        if (length == 0)
            return GIF_READ_OK;
        if (!m_bytes.Has(length))
            return GIF_READ_TRUNCATED;
        // Only the first sub-block of a graphic control extension, with at least 4 bytes, is read.
        // A packed byte of 0x09 gives disposal (0x09 >> 2) & 7 = 2 with the transparency bit set,
        // and the delay comes from the next two bytes, low first.
        if (first && label == GRAPHIC_CONTROL && length >= 4) {
            const std::uint8_t* data = m_bytes.Peek();
            m_nDelay = data[1] | (data[2] << 8);
            m_nDisposal = (data[0] >> 2) & 7;
            m_nTransparent = (data[0] & 1) ? data[3] : -1;
        }
        m_bytes.Advance(length);
    }
}

EGifReadStatus CGifCompositor::ReadImageHead(CImage& image, CTable& table) {
    // Counts bytes in a row that open no known block; each extension read starts the count again.
    std::size_t stray = 0;
    for (;;) {
        if (!m_bytes.Has(1))
            return GIF_READ_TRUNCATED;
        const std::uint8_t block = m_bytes.TakeByte();
        if (block == TRAILER)
            return GIF_READ_END;
        if (block == IMAGE)
            break;
        if (block == EXTENSION) {
            const EGifReadStatus status = ReadExtension();
            if (status != GIF_READ_OK)
                return status;
            stray = 0;
        } else if (++stray > GIF_MAX_STRAY_BYTES) {
            return GIF_READ_DAMAGED;
        }
    }
    if (!m_bytes.Has(9))
        return GIF_READ_TRUNCATED;
    // These may reach past the screen; Draw cuts the image to it.
    image.m_nLeft = static_cast<int>(m_bytes.TakeWord());
    image.m_nTop = static_cast<int>(m_bytes.TakeWord());
    image.m_nWidth = static_cast<int>(m_bytes.TakeWord());
    image.m_nHeight = static_cast<int>(m_bytes.TakeWord());
    const unsigned packed = m_bytes.TakeByte();
    if (packed & TABLE_PRESENT) {
        const EGifReadStatus status = ReadTable(packed, table);
        if (status != GIF_READ_OK)
            return status;
        image.m_bLocalTable = true;
    }
    image.m_bInterlaced = (packed & INTERLACED) != 0;
    image.m_nDelay = m_nDelay;
    image.m_nDisposal = m_nDisposal;
    image.m_nTransparent = m_nTransparent;
    // A graphic control extension holds for one image; the delay, as our own files have
    // always been read, until the next one.
    m_nDisposal = 0;
    m_nTransparent = -1;
    return GIF_READ_OK;
}

bool CGifCompositor::NextSubBlock(const std::uint8_t*& data, std::size_t& size) {
    if (m_bSubBlocksDone)
        return false;
    std::size_t length = 0;
    // The length byte is taken only once it is there. Running out marks the stream both truncated
    // and done, so later calls return false without reading.
    if (!m_bytes.Has(1) || (length = m_bytes.TakeByte(), !m_bytes.Has(length))) {
        m_bTruncated = true;
        m_bSubBlocksDone = true;
        return false;
    }
    if (length == 0) {
        m_bSubBlocksDone = true;
        return false;
    }
    // The pointer is valid only until the next Has, so the decoder must use these bytes before it
    // asks for more.
    data = m_bytes.Peek();
    size = length;
    m_bytes.Advance(length);
    return true;
}

EGifReadStatus CGifCompositor::SkipSubBlocks() {
    m_bTruncated = false;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    while (NextSubBlock(data, size)) {
    }
    return m_bTruncated ? GIF_READ_TRUNCATED : GIF_READ_OK;
}

EGifReadStatus CGifCompositor::ComposeNext(CRgbPicture& picture, bool bTwoTone) {
    if (m_nStatus != GIF_READ_OK)
        return m_nStatus;
    CImage image;
    EGifReadStatus status = ReadImageHead(image, m_local);
    // m_nNext counts drawn images, so a 65536th image is refused even when Scan did not run first.
    if (status == GIF_READ_OK && static_cast<std::size_t>(m_nNext) == MAX_IMAGES)
        status = GIF_READ_TOO_MANY_IMAGES;
    if (status != GIF_READ_OK)
        return m_nStatus = status;
    // The last image's disposal is done only now, just before the next image, so the frame
    // returned for that image still shows it; before the first image there is nothing to dispose.
    if (m_nNext > 0)
        Dispose(m_last);
    // Saved after the last image's disposal, so that a restore gives back the canvas as it stood
    // just before this image.
    if (image.m_nDisposal == 3)
        m_saved = m_canvas;

    status = Draw(image, image.m_bLocalTable ? m_local : m_global, bTwoTone);
    // After a counted Scan the delays are already there; only frames first reached after Open
    // append theirs.
    if (static_cast<std::size_t>(m_nNext) >= m_delays.size())
        m_delays.push_back(image.m_nDelay);
    // The image becomes m_last and m_nNext advances even when Draw failed; the stored status then
    // stops every later frame.
    m_last = image;
    ++m_nNext;
    if (status != GIF_READ_OK)
        return m_nStatus = status;
    picture = m_canvas;
    return GIF_READ_OK;
}

EGifReadStatus CGifCompositor::BeginImageData(int& minCodeSize) {
    if (!m_bytes.Has(1))
        return GIF_READ_TRUNCATED;
    minCodeSize = m_bytes.TakeByte();
    if (minCodeSize < 2 || minCodeSize > 8)
        return GIF_READ_BAD_CODE_STREAM;
    m_bSubBlocksDone = false;
    return GIF_READ_OK;
}

EGifReadStatus CGifCompositor::Draw(const CImage& image, const CTable& table, bool bTwoTone) {
    int minCodeSize = 0;
    if (const EGifReadStatus status = BeginImageData(minCodeSize); status != GIF_READ_OK)
        return status;
    m_bTruncated = false;
    // The decoder pulls sub-blocks lazily through NextSubBlock, which sets m_bTruncated if the
    // data runs out.
    m_decoder.Begin(minCodeSize, [this](const std::uint8_t*& data, std::size_t& size) {
        return NextSubBlock(data, size);
    });

    // The image cut to the screen before anything is sized by it: the columns and rows
    // that show. Rows are decoded only up to the last of them that the stream sends; the
    // rows and columns between are passed over.
    const int columns =
        image.m_nLeft < m_nWidth ? std::min(image.m_nWidth, m_nWidth - image.m_nLeft) : 0;
    const int rows =
        image.m_nTop < m_nHeight ? std::min(image.m_nHeight, m_nHeight - image.m_nTop) : 0;
    const int passes = image.m_bInterlaced ? 4 : 1;
    static constexpr int ONE_STEP[1] = {1};
    const int* start = PASS_START;
    const int* step = image.m_bInterlaced ? PASS_STEP : ONE_STEP;
    // The last pass that sends a row on the screen; it stays -1 when no column shows, and then
    // nothing is decoded.
    int lastPass = -1;
    for (int pass = 0; pass < passes && columns > 0; ++pass)
        if (CountPassRows(rows, start[pass], step[pass]) > 0)
            lastPass = pass;
    const auto width = static_cast<std::size_t>(image.m_nWidth);
    const auto shown = static_cast<std::size_t>(std::max(columns, 0));
    m_row.resize(shown);
    for (int pass = 0; pass <= lastPass && m_decoder.GetStatus() == GIF_INDEX_OK; ++pass) {
        const std::size_t seen = CountPassRows(rows, start[pass], step[pass]);
        for (std::size_t k = 0; k < seen && m_decoder.GetStatus() == GIF_INDEX_OK; ++k) {
            const std::size_t got = m_decoder.Read(m_row.data(), shown);
            // y is a row of the image; DrawRow adds the image's top, and got may fall short of
            // shown when the stream stops inside the row.
            DrawRow(image, table, bTwoTone, start[pass] + static_cast<int>(k) * step[pass], got);
            // The rest of the row, off the right of the screen, is decoded without being kept.
            m_decoder.Skip(width - shown);
        }
        // Rows of this pass below the screen are passed over, counted against the image's full
        // height: with an image 10 rows high of which 6 show, pass 0 draws row 0 and skips row 8.
        // After the last pass nothing more is decoded.
        if (pass < lastPass)
            m_decoder.Skip((CountPassRows(image.m_nHeight, start[pass], step[pass]) - seen) *
                           width);
    }
    const EGifIndexStatus decoded = m_decoder.GetStatus();
    // A stream that merely ends early is not a code error: what was drawn stays, and truncation is
    // reported below.
    if (decoded == GIF_INDEX_BAD_CODE || decoded == GIF_INDEX_BAD_ARGUMENT)
        return GIF_READ_BAD_CODE_STREAM;
    // Copied first because SkipSubBlocks clears m_bTruncated.
    const bool bTruncated = m_bTruncated;
    // Whatever sub-blocks follow the last row needed are skipped, so that the walk stands at the
    // next block.
    if (SkipSubBlocks() != GIF_READ_OK || bTruncated)
        return GIF_READ_TRUNCATED;
    return GIF_READ_OK;
}

void CGifCompositor::DrawRow(const CImage& image, const CTable& table, bool bTwoTone, int y,
                             std::size_t count) {
    // Two tones: the darker of the table's first two colours is black.
    const int dark = table.m_nCount >= 2 &&
                             GetLightness(table.m_rgb.data()) > GetLightness(table.m_rgb.data() + 3)
                         ? 1
                         : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int index = m_row[i];
        // m_nTransparent is -1 without one, which no index from m_row can equal.
        if (index == image.m_nTransparent)
            continue;
        const std::uint8_t* colour = BLACK;
        // Without a table, 0 is black and every other index white; with two tones, indices from 2
        // up are black; otherwise an index past the table stays black.
        if (table.m_nCount == 0)
            colour = index == 0 ? BLACK : WHITE;
        else if (bTwoTone)
            colour = index == dark || index >= 2 ? BLACK : WHITE;
        else if (index < table.m_nCount)
            colour = table.m_rgb.data() + static_cast<std::size_t>(index) * 3;
        // i is below the shown columns, so x stays on the screen, as does y from the rows counted
        // in Draw.
        std::memcpy(m_canvas.GetPixel(image.m_nLeft + static_cast<int>(i), image.m_nTop + y),
                    colour, 3);
    }
}

void CGifCompositor::Dispose(const CImage& image) {
    // Puts back the canvas ComposeNext saved before the image was drawn.
    if (image.m_nDisposal == 3) {
        m_canvas = m_saved;
        return;
    }
    if (image.m_nDisposal != 2)
        return;
    // The cleared rectangle is cut to the screen, as the image was when drawn.
    const int right = std::min(m_nWidth, image.m_nLeft + image.m_nWidth);
    const int bottom = std::min(m_nHeight, image.m_nTop + image.m_nHeight);
    for (int y = image.m_nTop; y < bottom; ++y)
        for (int x = image.m_nLeft; x < right; ++x)
            std::memcpy(m_canvas.GetPixel(x, y), WHITE, 3);
}
