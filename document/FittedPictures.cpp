/*
 * Brings each picture of a source to a fixed size: a read pulls the original into a kept buffer,
 * then either scales it or places it on a white picture of the target size. Scaling averages the
 * block of source pixels behind each target pixel; placing copies rows up to the smaller of the
 * two sizes.
 */
#include "FittedPictures.h"

#include <algorithm>
#include <cstring>

CFittedPictures::CFittedPictures(CPictureSource& source, int width, int height, EPictureFit fit)
    : m_source(source), m_nWidth(width), m_nHeight(height), m_fit(fit) {}

void CFittedPictures::ReadPicture(int i, CRgbPicture& picture, int& time) {
    // m_original is reused from read to read, so each read overwrites the last one's picture.
    m_source.ReadPicture(i, m_original, time);
    if (m_fit == EPictureFit::Scale)
        ScalePictureToFit(m_original, m_nWidth, m_nHeight, picture);
    else
        PlacePictureTopLeft(m_original, m_nWidth, m_nHeight, picture);
}

namespace {

void FillWhite(CRgbPicture& picture, int width, int height) {
    picture.Create(width, height);
    std::fill(picture.m_rgb.begin(), picture.m_rgb.end(), std::uint8_t{255});
}

} // namespace

void ScalePictureToFit(const CRgbPicture& source, int width, int height, CRgbPicture& target) {
    FillWhite(target, width, height);
    // A source with no pixels leaves the target all white.
    if (source.m_nWidth < 1 || source.m_nHeight < 1)
        return;
    // The larger of the two ratios decides, so the whole picture fits.
    const std::int64_t sw = source.m_nWidth, sh = source.m_nHeight;
    int fitWidth, fitHeight;
    // Cross-multiplied in 64 bits to avoid division. For example, 200×100 into 64×64: 12800 ≥
    // 6400, so fitWidth is 64 and fitHeight is (6400+100)/200 = 32, giving top 16.
    if (sw * height >= sh * width) {
        fitWidth = width;
        fitHeight = static_cast<int>(std::max<std::int64_t>(1, (sh * width + sw / 2) / sw));
    } else {
        fitHeight = height;
        fitWidth = static_cast<int>(std::max<std::int64_t>(1, (sw * height + sh / 2) / sh));
    }
    const int left = (width - fitWidth) / 2;
    const int top = (height - fitHeight) / 2;
    for (int y = 0; y < fitHeight; ++y) {
        // Source rows [y0, y1) land on target row y; at least one when enlarging.
        const int y0 = static_cast<int>(y * sh / fitHeight);
        // When enlarging, for example sh 10 and fitHeight 20, row 0 gives y0 0 and 10/20 = 0, so
        // y1 is forced to 1.
        const int y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sh / fitHeight));
        for (int x = 0; x < fitWidth; ++x) {
            const int x0 = static_cast<int>(x * sw / fitWidth);
            const int x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sw / fitWidth));
            std::uint32_t sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* p = source.GetPixel(sx, sy);
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            // Always at least 1 because of the max above, so the division cannot be by zero.
            const std::uint32_t count = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
            std::uint8_t* out = target.GetPixel(left + x, top + y);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
}

void PlacePictureTopLeft(const CRgbPicture& source, int width, int height, CRgbPicture& target) {
    FillWhite(target, width, height);
    // Rows and columns past the target are cut off. Each copy moves 3 bytes per pixel of one row.
    const int rows = std::min(height, source.m_nHeight);
    const int columns = std::min(width, source.m_nWidth);
    for (int y = 0; y < rows; ++y)
        std::memcpy(target.GetPixel(0, y), source.GetPixel(0, y),
                    static_cast<std::size_t>(columns) * 3);
}
