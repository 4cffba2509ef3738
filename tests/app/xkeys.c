/* A small X client for the end-to-end test: waits for a window by its
 * title, presses keys through XTest, and asks a window to close as a window
 * manager would.
 *   xkeys wait TITLE SECONDS   exit 0 once a window whose title contains TITLE is mapped
 *   xkeys key KEYSYM...        press and release each key (Name, or Mod+Name for a chord)
 *   xkeys close TITLE          send WM_DELETE_WINDOW to that window
 *   xkeys id TITLE             print that window's id
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Three of the commands (wait, id and close) search the window tree depth first from the root for
   a viewable window with a matching title, while key sends input without looking at windows. A
   window can vanish between being listed by its parent and being queried, and Xlib's default error
   handler would then end the process. This handler swallows the error, so the failed call just
   reports failure and the search moves on. */
static int ignore_errors(Display* d, XErrorEvent* e)
{
    (void)d, (void)e;
    return 0;
}

static int title_matches(Display* dpy, Window w, const char* want)
{
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    int found = 0;
    /* The length counts 32-bit units, so up to 4096 bytes of title are read. A missing property
       still returns Success, with data left null. Xlib adds a zero byte after the data, which
       strstr relies on. */
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data) {
        found = strstr((const char*)data, want) != NULL;
        XFree(data);
        if (found)
            return 1;
    }
    /* Windows without a match in _NET_WM_NAME get a second chance through WM_NAME, whose bytes are
       compared as stored, whatever their encoding. */
    XTextProperty prop;
    if (XGetWMName(dpy, w, &prop) && prop.value) {
        found = strstr((const char*)prop.value, want) != NULL;
        XFree(prop.value);
    }
    return found;
}

static Window find_window(Display* dpy, Window root, const char* want)
{
    Window parent, *children = NULL;
    unsigned int count = 0;
    if (title_matches(dpy, root, want)) {
        XWindowAttributes a;
        /* IsViewable also requires mapped ancestors. A matching window that is not viewable is
           passed over, but its children are still searched. */
        if (XGetWindowAttributes(dpy, root, &a) && a.map_state == IsViewable)
            return root;
    }
    /* This overwrites root with the screen's root, so the title test has to come first. */
    if (!XQueryTree(dpy, root, &root, &parent, &children, &count))
        return 0;
    Window hit = 0;
    for (unsigned int i = 0; i < count && !hit; ++i)
        hit = find_window(dpy, children[i], want);
    if (children)
        XFree(children);
    return hit;
}

static void press(Display* dpy, const char* chord)
{
    char buf[128];
    snprintf(buf, sizeof buf, "%s", chord);
    KeyCode mods[4];
    int nmods = 0;
    char* name = buf;
    char* plus;
    /* "Control_L+Shift_L+t" leaves two modifiers in mods and "t" in name. */
    while ((plus = strchr(name, '+')) && plus[1]) {
        *plus = 0;
        KeySym m = XStringToKeysym(name);
        if (m != NoSymbol && nmods < 4)
            mods[nmods++] = XKeysymToKeycode(dpy, m);
        name = plus + 1;
    }
    KeySym sym = XStringToKeysym(name);
    if (sym == NoSymbol) {
        fprintf(stderr, "xkeys: unknown key %s\n", name);
        exit(2);
    }
    /* A keycode carries no shift state, so a shifted character needs its Shift named in the chord. */
    KeyCode code = XKeysymToKeycode(dpy, sym);
    for (int i = 0; i < nmods; ++i)
        XTestFakeKeyEvent(dpy, mods[i], True, 0);
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    /* Modifiers go up in reverse order, after the key was struck with them held. */
    for (int i = nmods - 1; i >= 0; --i)
        XTestFakeKeyEvent(dpy, mods[i], False, 0);
    XSync(dpy, False);
    usleep(30000);
}

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "C.UTF-8");
    if (argc < 3) {
        fprintf(stderr, "usage: xkeys wait TITLE SECONDS | key KEYSYM... | close TITLE | id TITLE\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xkeys: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    Window root = DefaultRootWindow(dpy);
    if (strcmp(argv[1], "wait") == 0) {
        const double limit = argc > 3 ? atof(argv[3]) : 30;
        const time_t start = time(NULL);
        /* The search precedes the time check, so even a limit of 0 looks once. */
        while (!find_window(dpy, root, argv[2])) {
            if (difftime(time(NULL), start) > limit)
                return 1;
            usleep(100000);
        }
        return 0;
    }
    if (strcmp(argv[1], "key") == 0) {
        for (int i = 2; i < argc; ++i)
            press(dpy, argv[i]);
        return 0;
    }
    if (strcmp(argv[1], "id") == 0) {
        Window w = find_window(dpy, root, argv[2]);
        if (!w)
            return 1;
        printf("0x%lx\n", (unsigned long)w);
        return 0;
    }
    if (strcmp(argv[1], "close") == 0) {
        Window w = find_window(dpy, root, argv[2]);
        if (!w)
            return 1;
        XEvent ev;
        memset(&ev, 0, sizeof ev);
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        ev.xclient.data.l[1] = CurrentTime;
        /* With an empty event mask the server delivers the message to the client that created the
           window. Exit status 0 means sent, not closed. */
        XSendEvent(dpy, w, False, NoEventMask, &ev);
        /* The process ends without closing the display, so the request must be flushed here. */
        XSync(dpy, False);
        return 0;
    }
    fprintf(stderr, "xkeys: unknown command %s\n", argv[1]);
    return 2;
}
