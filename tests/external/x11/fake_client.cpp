// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-fake-client: a small game window with the other program's layout,
// for driving tests. It plays its own game under gravity, takes keypad 5
// (turn), 4 and 6 (move) and space (drop) on its start button, synthetic
// events included, and writes what it saw as JSON to the report file after
// every key and every locked piece, and when it ends (SIGTERM or the time limit).
//
//   kravona-fake-client --report FILE [--seconds N] [--gravity-ms N]
//                       [--seed N] [--x X] [--y Y] [--no-net-wm-name]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/select.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/piece.h"
#include "external/capture_image.h"

namespace {

constexpr int kCols = 10;
constexpr int kRows = 20;
constexpr COLORREF kSettled = 0x00505070;
// 0x00BBGGRR, by piece type O S Z I L T J.
constexpr COLORREF kFalling[7] = {0x0000C0C0, 0x0000C000, 0x00C000C0, 0x000000C0, 0x00C00000, 0x00C0C000, 0x000064C0};
constexpr COLORREF kPreview[7] = {0x0000FFFF, 0x0000FF00, 0x00FF00FF, 0x000000FF, 0x00FF0000, 0x00FFFF00, 0x000080FF};

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

struct Options {
    std::string report;
    int seconds = 600;
    int gravityMs = 500;
    unsigned seed = 1;
    int x = 700, y = 0;
    bool netWmName = true;
};

struct Counts {
    int rotate = 0, left = 0, right = 0, drop = 0, other = 0, synthetic = 0;
    int pieces = 0, rowsCleared = 0, gamesOver = 0;
};

class Game {
public:
    explicit Game(unsigned seed) : random_(seed) { Restart(); }

    bool Fits(int type, int rotation, int column, int row) const
    {
        for (int cell = 0; cell < 16; ++cell) {
            if (!ShapeTable[type][rotation][cell])
                continue;
            const int r = row + cell / 4, c = column + cell % 4;
            if (c < 0 || c >= kCols || r >= kRows || (r >= 0 && grid[r][c]))
                return false;
        }
        return true;
    }

    void Turn()
    {
        const int rotation = NextRotation(this->rotation, false);
        if (Fits(type, rotation, column, row))
            this->rotation = rotation;
    }
    void Shift(int d)
    {
        if (Fits(type, rotation, column + d, row))
            column += d;
    }
    // True when the piece locked.
    bool Fall()
    {
        if (Fits(type, rotation, column, row + 1)) {
            ++row;
            return false;
        }
        Lock();
        return true;
    }
    void Drop()
    {
        while (!Fall()) {
        }
    }

    int grid[kRows][kCols];
    int type = 0, rotation = 0, column = 0, row = 0, next = 0;
    Counts counts;

private:
    int RandomType() { return static_cast<int>(random_() % kPieceTypeCount); }

    void Restart()
    {
        std::memset(grid, 0, sizeof grid);
        next = RandomType();
        Spawn();
    }

    void Spawn()
    {
        type = next;
        next = RandomType();
        rotation = 0;
        column = 3;
        row = -1;
        if (!Fits(type, rotation, column, row)) {
            ++counts.gamesOver;
            Restart();
        }
    }

    void Lock()
    {
        for (int cell = 0; cell < 16; ++cell) {
            const int r = row + cell / 4, c = column + cell % 4;
            if (ShapeTable[type][rotation][cell] && r >= 0)
                grid[r][c] = 1;
        }
        ++counts.pieces;
        for (int r = kRows - 1; r >= 0;) {
            bool full = true;
            for (int c = 0; c < kCols; ++c)
                full = full && grid[r][c];
            if (!full) {
                --r;
                continue;
            }
            std::memmove(grid[1], grid[0], sizeof grid[0] * r);
            std::memset(grid[0], 0, sizeof grid[0]);
            ++counts.rowsCleared;
        }
        Spawn();
    }

    std::mt19937 random_;
};

int Keys(const Counts& c) { return c.rotate + c.left + c.right + c.drop + c.other; }

void WriteReport(const std::string& path, const Counts& c)
{
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f,
                 "{\"keys\": {\"rotate\": %d, \"left\": %d, \"right\": %d, \"drop\": %d, \"other\": %d}, "
                 "\"synthetic\": %d, \"pieces\": %d, \"rows_cleared\": %d, \"games_over\": %d}\n",
                 c.rotate, c.left, c.right, c.drop, c.other, c.synthetic, c.pieces, c.rowsCleared, c.gamesOver);
    std::fclose(f);
    std::rename(temp.c_str(), path.c_str());
}

unsigned long PixelOf(const Visual* v, COLORREF colour)
{
    auto place = [](unsigned long mask, unsigned value) {
        int shift = 0;
        while (mask && !((mask >> shift) & 1))
            ++shift;
        return ((static_cast<unsigned long>(value) * (mask >> shift)) / 255) << shift & mask;
    };
    return place(v->red_mask, colour & 0xFF) | place(v->green_mask, colour >> 8 & 0xFF) |
           place(v->blue_mask, colour >> 16 & 0xFF);
}

void SetTitle(Display* dpy, Window w, const char* title, bool netWmName)
{
    if (netWmName)
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                        static_cast<int>(std::strlen(title)));
    // WM_NAME as compound text, the way older toolkits set it.
    XTextProperty property{};
    char* list[] = {const_cast<char*>(title)};
    if (Xutf8TextListToTextProperty(dpy, list, 1, XCompoundTextStyle, &property) >= Success) {
        XSetWMName(dpy, w, &property);
        XFree(property.value);
    }
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--no-net-wm-name")
            o.netWmName = false;
        else if ((a == "--report" || a == "--seconds" || a == "--gravity-ms" || a == "--seed" || a == "--x" ||
                  a == "--y") &&
                 (v = value())) {
            if (a == "--report")
                o.report = v;
            else if (a == "--seconds")
                o.seconds = std::atoi(v);
            else if (a == "--gravity-ms")
                o.gravityMs = std::max(1, std::atoi(v));
            else if (a == "--seed")
                o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
            else if (a == "--x")
                o.x = std::atoi(v);
            else
                o.y = std::atoi(v);
        } else {
            std::fprintf(stderr, "kravona-fake-client: unknown or incomplete option %s\n", a.c_str());
            return false;
        }
    }
    if (o.report.empty()) {
        std::fprintf(stderr, "kravona-fake-client: --report FILE is required\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return 2;
    std::setlocale(LC_ALL, "C.UTF-8");
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "kravona-fake-client: cannot open the display\n");
        return 1;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    const int screen = DefaultScreen(dpy);
    Visual* visual = DefaultVisual(dpy, screen);
    const unsigned long black = BlackPixel(dpy, screen);
    const Window top = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), options.x, options.y, kCaptureWidth,
                                           kCaptureHeight, 0, black, black);
    SetTitle(dpy, top, "联众Falvek(网络版)", options.netWmName);
    XClassHint topClass{const_cast<char*>("fakeclient"), const_cast<char*>("FakeClient")};
    XSetClassHint(dpy, top, &topClass);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = options.x;
    hints.y = options.y;
    XSetWMNormalHints(dpy, top, &hints);

    // The start button sits inside a panel, so that finding it descends.
    const Window panel = XCreateSimpleWindow(dpy, top, 10, 10, 120, 44, 0, black, PixelOf(visual, 0x00303030));
    const Window button = XCreateSimpleWindow(dpy, panel, 10, 10, 90, 24, 0, black, PixelOf(visual, 0x00A0A0A0));
    XClassHint buttonClass{const_cast<char*>("Button"), const_cast<char*>("Button")};
    XSetClassHint(dpy, button, &buttonClass);
    SetTitle(dpy, button, "开始(F2)", options.netWmName);

    XSelectInput(dpy, top, ExposureMask | KeyPressMask);
    XSelectInput(dpy, button, KeyPressMask);
    XMapWindow(dpy, button);
    XMapWindow(dpy, panel);
    XMapWindow(dpy, top);

    const Pixmap buffer = XCreatePixmap(dpy, top, kCaptureWidth, kCaptureHeight, DefaultDepth(dpy, screen));
    const GC gc = XCreateGC(dpy, buffer, 0, nullptr);
    Game game(options.seed);

    auto fill = [&](int x, int y, int w, int h, COLORREF colour) {
        XSetForeground(dpy, gc, PixelOf(visual, colour));
        XFillRectangle(dpy, buffer, gc, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    };
    auto cell = [&](int r, int c, COLORREF colour) { fill(315 + 11 * c, 178 + 11 * r, 10, 10, colour); };
    auto paint = [&] {
        fill(0, 0, kCaptureWidth, kCaptureHeight, 0);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                if (game.grid[r][c])
                    cell(r, c, kSettled);
        for (int i = 0; i < 16; ++i)
            if (ShapeTable[game.type][game.rotation][i])
                cell(game.row + i / 4, game.column + i % 4, kFalling[game.type]);
        for (int i = 0; i < 16; ++i)
            if (ShapeTable[game.next][0][i])
                fill(360 + 11 * (i % 4), 105 + 11 * (i / 4), 10, 10, kPreview[game.next]);
        XCopyArea(dpy, buffer, top, gc, 0, 0, kCaptureWidth, kCaptureHeight, 0, 0);
        XFlush(dpy);
    };

    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(options.seconds);
    auto nextFall = Clock::now() + std::chrono::milliseconds(options.gravityMs);
    WriteReport(options.report, game.counts);
    paint();
    const int fd = ConnectionNumber(dpy);
    while (!stopRequested && Clock::now() < end) {
        bool changed = false;
        const int locked = game.counts.pieces;
        const int keysBefore = Keys(game.counts);
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == Expose) {
                changed = true;
            } else if (ev.type == KeyPress) {
                KeySym sym = NoSymbol;
                char text[8];
                XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
                game.counts.synthetic += ev.xkey.send_event ? 1 : 0;
                switch (sym) {
                case XK_KP_5: ++game.counts.rotate, game.Turn(); break;
                case XK_KP_4: ++game.counts.left, game.Shift(-1); break;
                case XK_KP_6: ++game.counts.right, game.Shift(1); break;
                case XK_space: ++game.counts.drop, game.Drop(); break;
                default: ++game.counts.other; break;
                }
                changed = true;
            }
        }
        if (Clock::now() >= nextFall) {
            game.Fall();
            nextFall = Clock::now() + std::chrono::milliseconds(options.gravityMs);
            changed = true;
        }
        if (changed && (game.counts.pieces != locked || keysBefore != Keys(game.counts)))
            WriteReport(options.report, game.counts);
        if (changed)
            paint();

        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(nextFall - Clock::now());
        timeval tv{0, static_cast<suseconds_t>(std::max<int64_t>(0, std::min<int64_t>(wait.count(), 100000)))};
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        select(fd + 1, &fds, nullptr, nullptr, &tv);
    }
    WriteReport(options.report, game.counts);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, buffer);
    XDestroyWindow(dpy, top);
    XCloseDisplay(dpy);
    return 0;
}
