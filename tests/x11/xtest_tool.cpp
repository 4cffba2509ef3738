// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-xtest: small X11 chores for the end-to-end tests.
//   kravona-xtest wait-window TITLE SECONDS   until a viewable window has the title
//   kravona-xtest wait-gone TITLE SECONDS     until none has
//   kravona-xtest id TITLE                    print the window's id
//   kravona-xtest keys TITLE CHORD...         focus the window, then type each chord (F2, KP_0,
//                                             ctrl+shift+alt+c) with XTest, one after the other
//   kravona-xtest press CHORD...              the same into whatever has the focus (a menu, say)
//   kravona-xtest click TITLE                 click the middle of the window with XTest
//   kravona-xtest count-colour TITLE RRGGBB   print how many of the window's pixels have the colour
//   kravona-xtest close TITLE                 ask the window to close (WM_DELETE_WINDOW)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Finds a window by its title and then waits for it, types or clicks into it, counts its pixels or
// asks it to close. Main opens one display connection, passes it to every step and turns the
// outcome into the exit status: 0 for success, 1 for failure, 2 for wrong usage. X errors are
// swallowed here because a window can vanish between being listed and being queried, and Xlib's
// default handler would end the process. The steps therefore judge by return values and by polling
// the server.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The UTF-8 title property is preferred, and the older WM_NAME is converted to UTF-8 when the
// first is missing or empty. A window with neither yields an empty string.
std::string Title(Display* dpy, Window w)
{
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes of title.
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &remaining,
                           &data) == Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    XTextProperty property{};
    if (XGetWMName(dpy, w, &property)) {
        char** list = nullptr;
        int n = 0;
        // A positive result counts characters that could not be converted, yet the list still
        // exists; negative results are errors. Hence the comparison with Success instead of
        // equality.
        if (Xutf8TextPropertyToTextList(dpy, &property, &list, &n) >= Success && list) {
            if (n > 0)
                title = list[0];
            XFreeStringList(list);
        }
        XFree(property.value);
    }
    return title;
}

bool Viewable(Display* dpy, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

// All children of one parent are compared before any of them is searched, so a match nearer the
// root wins. Depth 0 to 3 covers four levels below the root, enough to look inside the frames that
// window managers put around windows. Hidden windows with the same title are passed over.
Window FindByTitle(Display* dpy, Window parent, const std::string& title, int depth = 0)
{
    Window root, up, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(dpy, parent, &root, &up, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i)
            if (Title(dpy, children[i]) == title && Viewable(dpy, children[i]))
                found = children[i];
        for (unsigned int i = 0; i < n && !found && depth < 3; ++i)
            found = FindByTitle(dpy, children[i], title, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

// With present false this succeeds at the first look if no such window exists. With 0 seconds it
// fails without looking.
bool WaitFor(Display* dpy, const std::string& title, int seconds, bool present)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if ((FindByTitle(dpy, DefaultRootWindow(dpy), title) != 0) == present)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// XTest moves the pointer in root coordinates, so the middle is translated: a 300x200 window whose
// corner is at (50, 40) gives (200, 140).
void Centre(Display* dpy, Window w, int& x, int& y)
{
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), a.width / 2, a.height / 2, &x, &y, &child);
}

KeySym SymOf(const std::string& name)
{
    if (name == "ctrl")
        return XK_Control_L;
    if (name == "shift")
        return XK_Shift_L;
    if (name == "alt")
        return XK_Alt_L;
    return XStringToKeysym(name.c_str());
}

// The key codes of a chord such as ctrl+shift+alt+c; empty when a key has no code.
std::vector<KeyCode> ChordCodes(Display* dpy, const std::string& chord)
{
    std::vector<KeyCode> codes;
    std::stringstream parts(chord);
    for (std::string part; std::getline(parts, part, '+');) {
        // A key code names a key, not a character, so C and c give the same code; a capital needs
        // shift in the chord.
        const KeyCode code = XKeysymToKeycode(dpy, SymOf(part));
        if (code == 0) {
            std::fprintf(stderr, "kravona-xtest: no key for %s\n", part.c_str());
            return {};
        }
        codes.push_back(code);
    }
    return codes;
}

// Keys go down in the order written and up in reverse, so modifiers enclose the last key: ctrl+c
// is ctrl down, c down, c up, ctrl up. A chord without codes stops the run with 1, after the
// earlier chords have been sent.
int Press(Display* dpy, const std::vector<std::string>& chords)
{
    for (const std::string& chord : chords) {
        const std::vector<KeyCode> codes = ChordCodes(dpy, chord);
        if (codes.empty())
            return 1;
        for (KeyCode c : codes)
            XTestFakeKeyEvent(dpy, c, True, 20);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            XTestFakeKeyEvent(dpy, *it, False, 20);
        XSync(dpy, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return 0;
}

// Polls until the condition holds, for at most a generous limit.
template <class Condition>
bool PollUntil(Condition holds, int seconds)
{
    // The condition is tested before the clock, so it runs at least once even with a limit of 0.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The keys go to the window once the server has it shown and focused: its
// focus change then reaches the program ahead of the keys.
int Keys(Display* dpy, Window w, const std::vector<std::string>& chords)
{
    // The server refuses the focus to a window that is not viewable, and that error would be
    // swallowed, so the wait must come first.
    const bool viewable = PollUntil([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
    }, 60);
    if (!viewable) {
        std::fprintf(stderr, "kravona-xtest: the window is not shown\n");
        return 1;
    }
    int x, y;
    Centre(dpy, w, x, y);
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XSync(dpy, False);
    // Only the window itself counts; focus on one of its children keeps the poll going until the
    // limit.
    const bool focused = PollUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        return focus == w;
    }, 30);
    if (!focused) {
        std::fprintf(stderr, "kravona-xtest: the window did not get the input focus\n");
        return 1;
    }
    return Press(dpy, chords);
}

int Click(Display* dpy, Window w)
{
    int x, y;
    Centre(dpy, w, x, y);
    // Button events land wherever the pointer is, so the move comes first. The window must be
    // uncovered at its middle to get the click.
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, 50);
    XTestFakeButtonEvent(dpy, 1, False, 50);
    XSync(dpy, False);
    return 0;
}

int CountColour(Display* dpy, Window w, unsigned long rgb)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a))
        return 1;
    // The server gives no image when part of the window lies off the screen; the result is then 1
    // and nothing is printed.
    XImage* image = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return 1;
    // Each channel is scaled to 0..255 whatever its width. With mask 0xF800 the shift is 11 and
    // the maximum 31, so a raw 16 becomes 16 * 255 / 31 = 131; eight-bit channels come through
    // unchanged.
    auto channel = [](unsigned long p, unsigned long mask) {
        int shift = 0;
        while (mask && !((mask >> shift) & 1))
            ++shift;
        return ((p & mask) >> shift) * 255 / (mask >> shift);
    };
    long count = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned long c = channel(p, a.visual->red_mask) << 16 | channel(p, a.visual->green_mask) << 8 |
                                    channel(p, a.visual->blue_mask);
            count += c == rgb ? 1 : 0;
        }
    }
    XDestroyImage(image);
    std::printf("%ld\n", count);
    return 0;
}

// This sends a request and returns without waiting; the program decides what to do with it. Use
// wait-gone afterwards to learn that the window has closed.
int Close(Display* dpy, Window w)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &ev);
    XSync(dpy, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc < 3) {
        std::fprintf(stderr, "usage: kravona-xtest wait-window|wait-gone|id|keys|click|count-colour|close TITLE ..., press CHORD...\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "kravona-xtest: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::string command = argv[1], title = argv[2];
    // This value stands when the command is unknown or lacks an argument. The title is looked up
    // before that is noticed, so a missing window gives 1 instead.
    int result = 2;
    if (command == "press") {
        result = Press(dpy, std::vector<std::string>(argv + 2, argv + argc));
    } else if (command == "wait-window" || command == "wait-gone") {
        // Waiting must not go through the lookup below, which fails at once when the window is
        // absent. The limit is 30 seconds if none is given.
        result = WaitFor(dpy, title, argc > 3 ? std::atoi(argv[3]) : 30, command == "wait-window") ? 0 : 1;
    } else {
        const Window w = FindByTitle(dpy, DefaultRootWindow(dpy), title);
        if (w == 0) {
            std::fprintf(stderr, "kravona-xtest: no window titled %s\n", title.c_str());
            result = 1;
        } else if (command == "id") {
            std::printf("0x%lx\n", static_cast<unsigned long>(w));
            result = 0;
        } else if (command == "keys" && argc > 3) {
            result = Keys(dpy, w, std::vector<std::string>(argv + 3, argv + argc));
        } else if (command == "click") {
            result = Click(dpy, w);
        } else if (command == "count-colour" && argc > 3) {
            result = CountColour(dpy, w, std::strtoul(argv[3], nullptr, 16));
        } else if (command == "close") {
            result = Close(dpy, w);
        }
    }
    XCloseDisplay(dpy);
    return result;
}
