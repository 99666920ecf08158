// Pictures of another size than the animation, brought to its size for an import: scaled to
// fit inside it with their proportions kept (centred, paper around), or placed at its top-left
// corner (cut off where they are larger, paper where they are smaller). The two-colour
// conversion comes after, on the fitted pictures.
#pragma once

#include "PictureSource.h"

enum class EPictureFit { Scale, TopLeft };

class CFittedPictures : public CPictureSource {
public:
    // source must outlive this.
    CFittedPictures(CPictureSource& source, int width, int height, EPictureFit fit);

    int GetWidth() const override { return m_nWidth; }
    int GetHeight() const override { return m_nHeight; }
    int GetFrameCount() const override { return m_source.GetFrameCount(); }
    void ReadPicture(int i, CRgbPicture& picture, int& time) override;
    std::optional<std::uint64_t> GetInputBytes() const override { return m_source.GetInputBytes(); }

private:
    CPictureSource& m_source;
    int m_nWidth;
    int m_nHeight;
    EPictureFit m_fit;
    CRgbPicture m_original;
};

// The picture scaled into width × height by the mean of the source pixels each target pixel
// covers (so thin lines grey rather than vanish when shrinking), proportions kept, centred
// on white.
void ScalePictureToFit(const CRgbPicture& source, int width, int height, CRgbPicture& target);
// The picture placed at the top-left corner of a white width × height picture.
void PlacePictureTopLeft(const CRgbPicture& source, int width, int height, CRgbPicture& target);
