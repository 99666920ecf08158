// One picture of the animation: a 1-bit bitmap, the drawing context that keeps it selected
// for the frame's whole life, and the frame's time exposure.
#pragma once

#include "Bitmap.h"
#include "DC.h"

#include <cstdint>
#include <memory>

class CFrame {
public:
    // A white frame of the given size with time exposure 0.
    CFrame(int width, int height);
    // A frame whose picture is taken from bits in the frame layout (at least the bitmap's
    // bytes), time exposure 0.
    CFrame(int width, int height, const std::uint8_t* bits);
    // A frame whose bitmap bytes the caller writes next, all of them; time exposure 0.
    struct CToFill {};
    CFrame(int width, int height, CToFill);
    // A frame drawn in place on bits that keeper holds (CBitmap::BorrowBits); time exposure 0.
    CFrame(int width, int height, std::uint8_t* bits, std::shared_ptr<void> keeper);
    virtual ~CFrame();
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    CBitmap m_bitmap;
    CDC m_dc;
    int m_timeExposure = 0; // hundredths of a second; 0 = the document's default
};
