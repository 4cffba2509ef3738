// SPDX-License-Identifier: GPL-3.0-or-later
#include "external/capture_image.h"

#include <algorithm>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

bool Inside(int x, int y) { return x >= 0 && x < kCaptureWidth && y >= 0 && y < kCaptureHeight; }

}  // namespace

CaptureImage::CaptureImage() : pixels_(static_cast<size_t>(kCaptureWidth) * kCaptureHeight, kOpaque) {}

COLORREF CaptureImage::GetPixel(int x, int y) const
{
    if (!Inside(x, y))
        return 0;
    const uint32_t argb = pixels_[static_cast<size_t>(y) * kCaptureWidth + x];
    return RgbColour(argb >> 16, argb >> 8, argb);
}

void CaptureImage::SetPixel(int x, int y, COLORREF colour)
{
    if (Inside(x, y))
        pixels_[static_cast<size_t>(y) * kCaptureWidth + x] =
            kOpaque | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

void CaptureImage::FillRect(int x, int y, int width, int height, COLORREF colour)
{
    for (int yy = std::max(y, 0); yy < std::min(y + height, kCaptureHeight); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + width, kCaptureWidth); ++xx)
            SetPixel(xx, yy, colour);
}

void CaptureImage::Clear() { std::fill(pixels_.begin(), pixels_.end(), kOpaque); }
