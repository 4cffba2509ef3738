// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

// A Windows colour value, 0x00BBGGRR.
using COLORREF = uint32_t;

inline constexpr int kCaptureWidth = 640;
inline constexpr int kCaptureHeight = 480;

constexpr COLORREF RgbColour(uint32_t red, uint32_t green, uint32_t blue)
{
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

// Read access to a captured image of the other program's window, whatever
// holds it: a real capture, a picture painted by a test, a fuzzer's bytes.
class IPixelSource {
public:
    virtual ~IPixelSource() = default;
    // The colour at (x, y), x to the right and y downwards from the top-left
    // corner; black outside the image.
    virtual COLORREF GetPixel(int x, int y) const = 0;
};

// A 640 x 480 capture kept as 0xAARRGGBB words row by row, the form in which
// a view shows it.
class CaptureImage : public IPixelSource {
public:
    CaptureImage();

    COLORREF GetPixel(int x, int y) const override;
    void SetPixel(int x, int y, COLORREF colour);
    void FillRect(int x, int y, int width, int height, COLORREF colour);
    void Clear();

    const uint32_t* Pixels() const { return pixels_.data(); }
    uint32_t* Pixels() { return pixels_.data(); }

private:
    std::vector<uint32_t> pixels_;
};
