// SPDX-License-Identifier: GPL-3.0-or-later
#include "external/x11/x11_client_backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstdlib>

#include "external/client_driver.h"

namespace {

// Requests on windows that vanish or are not viewable fail with an X error;
// Xlib's default handler would end the process.
int x11Errors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++x11Errors;
    return 0;
}

KeySym KeySymOf(int virtualKey)
{
    switch (virtualKey) {
    case kVkRotate: return XK_KP_5;
    case kVkLeft: return XK_KP_4;
    case kVkRight: return XK_KP_6;
    case kVkDrop: return XK_space;
    default: return NoSymbol;
    }
}

// One colour channel of a pixel scaled to 0..255.
uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
}

class X11ClientBackend : public IClientWindowBackend {
public:
    explicit X11ClientBackend(Display* display) : dpy_(display), previousHandler_(XSetErrorHandler(CountError))
    {
        netWmName_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
        utf8String_ = XInternAtom(dpy_, "UTF8_STRING", False);
        wmState_ = XInternAtom(dpy_, "WM_STATE", False);
        netActiveWindow_ = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
        netSupported_ = XInternAtom(dpy_, "_NET_SUPPORTED", False);
        numLockMask_ = FindNumLockMask();
    }

    ~X11ClientBackend() override
    {
        XSync(dpy_, False);
        XSetErrorHandler(previousHandler_);
        XCloseDisplay(dpy_);
    }

    std::vector<WindowId> Children(WindowId parent) override
    {
        std::vector<WindowId> result;
        Window root, ancestor, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(dpy_, parent, &root, &ancestor, &children, &count)) {
            // Xlib lists bottom to top; the search goes topmost first.
            for (unsigned int i = count; i-- > 0;)
                result.push_back(children[i]);
        }
        if (children)
            XFree(children);
        return result;
    }

    std::string ClassName(WindowId window) override
    {
        std::string result;
        XClassHint hint{};
        if (XGetClassHint(dpy_, window, &hint)) {
            if (hint.res_class)
                result = hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        return result;
    }

    std::string Title(WindowId window) override
    {
        std::string title;
        if (ReadUtf8Property(window, netWmName_, title))
            return title;
        XTextProperty property{};
        if (!XGetWMName(dpy_, window, &property))
            return title;
        title = TextPropertyToUtf8(property);
        XFree(property.value);
        return title;
    }

    WindowId FindTopLevelWindow(const std::string& title) override
    {
        // Under a window manager the program's own window sits inside a frame.
        for (const WindowId top : Children(DefaultRootWindow(dpy_))) {
            if (Title(top) == title)
                return top;
            const WindowId client = ManagedWindowBelow(top);
            if (client != 0 && client != top && Title(client) == title)
                return client;
        }
        return 0;
    }

    void RestoreAndActivate(WindowId window) override
    {
        XMapRaised(dpy_, window);
        XSync(dpy_, False);
        if (WindowManagerSupports(netActiveWindow_)) {
            XEvent ev{};
            ev.xclient.type = ClientMessage;
            ev.xclient.window = window;
            ev.xclient.message_type = netActiveWindow_;
            ev.xclient.format = 32;
            ev.xclient.data.l[0] = 2;  // from a pager-like tool: honoured without focus-stealing rules
            ev.xclient.data.l[1] = CurrentTime;
            XSendEvent(dpy_, DefaultRootWindow(dpy_), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        } else {
            XSetInputFocus(dpy_, window, RevertToParent, CurrentTime);
        }
        XSync(dpy_, False);
    }

    bool Capture(WindowId window, CaptureImage& image) override
    {
        image.Clear();
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy_, window, &attributes) || attributes.map_state != IsViewable)
            return false;
        const Visual* visual = attributes.visual;
        if (visual->c_class != TrueColor && visual->c_class != DirectColor)
            return false;

        // Only the part on the screen can be read; the rest stays black.
        int rootX = 0, rootY = 0;
        Window unused;
        if (!XTranslateCoordinates(dpy_, window, attributes.root, 0, 0, &rootX, &rootY, &unused))
            return false;
        const int left = std::max(0, -rootX);
        const int top = std::max(0, -rootY);
        const int right = std::min({kCaptureWidth, attributes.width, attributes.screen->width - rootX});
        const int bottom = std::min({kCaptureHeight, attributes.height, attributes.screen->height - rootY});
        if (right <= left || bottom <= top)
            return false;

        const int errorsBefore = x11Errors;
        XImage* xi = XGetImage(dpy_, window, left, top, static_cast<unsigned>(right - left),
                               static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
        XSync(dpy_, False);
        if (!xi)
            return false;
        if (x11Errors != errorsBefore) {
            XDestroyImage(xi);
            return false;
        }
        uint32_t* pixels = image.Pixels();
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const unsigned long p = XGetPixel(xi, x - left, y - top);
                pixels[y * kCaptureWidth + x] = 0xFF000000u | Channel(p, visual->red_mask) << 16 |
                                                Channel(p, visual->green_mask) << 8 | Channel(p, visual->blue_mask);
            }
        }
        XDestroyImage(xi);
        return true;
    }

    void PostKey(WindowId window, int virtualKey) override
    {
        XKeyEvent ev{};
        ev.type = KeyPress;
        ev.display = dpy_;
        ev.window = window;
        ev.root = DefaultRootWindow(dpy_);
        ev.subwindow = None;
        ev.time = CurrentTime;
        ev.x = ev.y = ev.x_root = ev.y_root = 1;
        // With Num Lock's bit the keypad keys read as digits.
        ev.state = numLockMask_;
        ev.keycode = XKeysymToKeycode(dpy_, KeySymOf(virtualKey));
        ev.same_screen = True;
        XEvent event{};
        event.xkey = ev;
        XSendEvent(dpy_, window, False, KeyPressMask, &event);
        XSync(dpy_, False);
    }

private:
    unsigned int FindNumLockMask()
    {
        unsigned int mask = 0;
        const KeyCode numLock = XKeysymToKeycode(dpy_, XK_Num_Lock);
        XModifierKeymap* map = XGetModifierMapping(dpy_);
        if (!map)
            return mask;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (numLock != 0 && map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                    mask = 1u << modifier;
        XFreeModifiermap(map);
        return mask;
    }

    bool ReadUtf8Property(WindowId window, Atom property, std::string& out)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(dpy_, window, property, 0, 1024, False, utf8String_, &type, &format,
                                              &count, &remaining, &data);
        const bool ok = status == Success && type == utf8String_ && format == 8 && data;
        if (ok)
            out.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
        return ok;
    }

    std::string TextPropertyToUtf8(XTextProperty& property)
    {
        std::string result;
        // The conversion follows the C library's locale; use a UTF-8 one for
        // the call only and give the program its own back.
        const char* current = std::setlocale(LC_CTYPE, nullptr);
        const std::string saved = current ? current : "C";
        std::setlocale(LC_CTYPE, "C.UTF-8");
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(dpy_, &property, &list, &count) >= Success && list) {
            if (count > 0 && list[0])
                result = list[0];
            XFreeStringList(list);
        } else if (property.encoding == utf8String_ && property.value) {
            result.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        }
        std::setlocale(LC_CTYPE, saved.c_str());
        return result;
    }

    // The first window at or below `window` that a window manager manages
    // (it carries WM_STATE); 0 when there is none.
    WindowId ManagedWindowBelow(WindowId window, int depth = 0)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy_, window, wmState_, 0, 0, False, AnyPropertyType, &type, &format, &count, &remaining,
                           &data);
        if (data)
            XFree(data);
        if (type != None)
            return window;
        if (depth >= 4)
            return 0;
        for (const WindowId child : Children(window))
            if (const WindowId found = ManagedWindowBelow(child, depth + 1))
                return found;
        return 0;
    }

    bool WindowManagerSupports(Atom feature)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), netSupported_, 0, 4096, False, XA_ATOM, &type, &format,
                               &count, &remaining, &data) == Success &&
            data && format == 32) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, feature) != atoms + count;
        }
        if (data)
            XFree(data);
        return found;
    }

    Display* dpy_;
    XErrorHandler previousHandler_;
    Atom netWmName_, utf8String_, wmState_, netActiveWindow_, netSupported_;
    unsigned int numLockMask_ = 0;
};

}  // namespace

std::unique_ptr<IClientWindowBackend> OpenX11ClientBackend(std::string& problem)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        problem = std::string("No X11 display answers (DISPLAY is \"") + (name ? name : "") +
                  "\"), so another program's window cannot be found or driven.";
        return nullptr;
    }
    return std::make_unique<X11ClientBackend>(display);
}
