// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary captures for the board reader. The image is made of 11 x 11
// blocks, one input byte each (repeated when the input is short), so that
// every sample point and the preview can be steered by the fuzzer; a byte
// picks black, a falling-cell or preview colour, the settled colour or an
// unknown one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/settings.h"
#include "external/board_reader.h"
#include "external/client_driver.h"

namespace {

constexpr int kBlock = 11;
constexpr int kBlocksPerRow = (kCaptureWidth + kBlock - 1) / kBlock;

COLORREF ColourOf(uint8_t b)
{
    const int pick = b % 32;
    if (pick < 16)
        return 0;
    if (pick < 23)
        return kFillColours[pick - 16];
    if (pick < 30)
        return kBorderColours[pick - 23];
    if (pick == 30)
        return 0x00808080;
    return RgbColour(b * 37u, b * 91u, b * 13u + 1);
}

// Read lazily: the reader looks at a few hundred pixels only.
class BlockImage : public IPixelSource {
public:
    BlockImage(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    COLORREF GetPixel(int x, int y) const override
    {
        if (size_ == 0 || x < 0 || y < 0 || x >= kCaptureWidth || y >= kCaptureHeight)
            return 0;
        return ColourOf(data_[static_cast<size_t>((y / kBlock) * kBlocksPerRow + x / kBlock) % size_]);
    }
    CaptureImage Capture() const
    {
        CaptureImage image;
        for (int y = 0; y < kCaptureHeight; y += kBlock)
            for (int x = 0; x < kCaptureWidth; x += kBlock)
                image.FillRect(x, y, kBlock, kBlock, GetPixel(x, y));
        return image;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// What a complete reading promises the search.
void CheckReading(const CBoard& board)
{
    const CPiece& p = board.current;
    Check(p.type >= 0 && p.type < kPieceTypeCount && p.rotation >= 0 && p.rotation < 4);
    Check(board.next.type >= 0 && board.next.type < kPieceTypeCount && board.next.rotation == 0);
    for (int r = 0; r < kSpawnRows; ++r)
        for (int k = 0; k < kGridCols; ++k)
            Check(board.grid[r][k] == 0);
    for (int cell = 0; cell < 16; ++cell) {
        if (!ShapeTable[p.type][p.rotation][cell])
            continue;
        const int r = p.row + cell / 4, k = p.column + cell % 4;
        Check(r >= kSpawnRows && r < kSpawnRows + kClientRows && k >= 0 && k < kClientColumns);
        Check(board.grid[r][k] == 0);
    }
}

class OneFrameBackend : public IClientWindowBackend {
public:
    explicit OneFrameBackend(const CaptureImage& frame) : frame_(frame) {}
    std::vector<WindowId> Children(WindowId parent) override { return parent == 1 ? std::vector<WindowId>{2} : std::vector<WindowId>{}; }
    std::string ClassName(WindowId) override { return kStartButtonClass; }
    std::string Title(WindowId) override { return kStartButtonTitle; }
    WindowId FindTopLevelWindow(const std::string&) override { return 1; }
    void RestoreAndActivate(WindowId) override {}
    bool Capture(WindowId, CaptureImage& image) override
    {
        image = frame_;
        return true;
    }
    void PostKey(WindowId, int) override { std::abort(); }  // no key for a reading that was not complete

private:
    const CaptureImage& frame_;
};

class QuietHost : public IDocHost {
public:
    class Dialog : public IProgressDialog {
    public:
        explicit Dialog(int& polls) : polls_(polls) {}
        bool CreateModeless() override { return true; }
        bool PollAbort() override { return polls_++ > 0; }

    private:
        int& polls_;
    };
    std::unique_ptr<IProgressDialog> CreateProgressDialog() override { return std::make_unique<Dialog>(polls); }
    void Sleep(int) override {}
    void MessageBox(const std::string& text) override { messages.push_back(text); }
    int GetProfileInt(const std::string&, int) override { return 1; }
    int polls = 0;
    std::vector<std::string> messages;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    theSettings = Settings{};
    const BlockImage image(data, size);
    CBoard board{};
    board.SetDimensions();
    const int result = ExternalBoardReader(board, image);
    Check(result >= kReadComplete && result <= kReadUnknownPreview);
    if (result == kReadComplete)
        CheckReading(board);

    // The driving loop meets an unknown preview colour: one message, the run
    // ends, the program goes on.
    if (result == kReadUnknownPreview) {
        QuietHost host;
        const CaptureImage frame = image.Capture();
        DriveExternalClient(host, {}, nullptr, [&](std::string&) { return std::make_unique<OneFrameBackend>(frame); });
        Check(host.messages.size() == 1 && host.messages[0] == kUnknownPreviewMessage && host.polls == 1);
    }
    return 0;
}
