// Preloaded into a program by the start-up benchmark (LD_PRELOAD), the same for every program and
// the floor: ends the program as soon as the frame being measured has been put on the X server,
// so that a count of its instructions (callgrind) or its peak memory is that of the way to the
// frame and nothing after it. It sees the frames where every Qt program puts them, in libxcb.
//
//   FIRSTFRAME_END     what ends the program:
//                        first       the first frame put into one of its windows (the default)
//                        new         after a button press, the first frame put into a window
//                                    created after that press
//                        X,Y,W,H     after a button press, the first frame whose puts span that
//                                    box of a window (in the window's pixels)
//                        never       nothing: every frame is only reported
//   FIRSTFRAME_REPORT  a file to which one line is appended for each frame put,
//                        "frame WINDOW PEAK_KIB ENDS X,Y,W,H" (ENDS 1 for the frame that ends it; the
//                      box its puts cover),
//                      and "press" for a button press once it is seen.
//
// Under callgrind the counts start again at the press (CALLGRIND_ZERO_STATS), so that an action's
// count is that of the way from the press to its frame.

#include "peak.h"

#include <valgrind/callgrind.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr uint16_t kInputButtonPress = 4;  // XI_ButtonPress

enum class End { First, NewWindow, Box, Never };

struct Settings {
    End end = End::First;
    int x = 0, y = 0, w = 0, h = 0;
    int report = -1;

    Settings()
    {
        if (const char* path = std::getenv("FIRSTFRAME_REPORT"))
            report = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const char* end = std::getenv("FIRSTFRAME_END");
        if (!end || std::strcmp(end, "first") == 0) return;
        if (std::strcmp(end, "new") == 0)
            this->end = End::NewWindow;
        else if (std::strcmp(end, "never") == 0)
            this->end = End::Never;
        else if (std::sscanf(end, "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 0 && h > 0)
            this->end = End::Box;
        else
            Say("firstframe: FIRSTFRAME_END must be first, new, never or X,Y,W,H\n");
    }

    void Say(const char* text) const
    {
        const int fd = report >= 0 ? report : 2;
        [[maybe_unused]] const ssize_t written = write(fd, text, std::strlen(text));
    }
};

const Settings& Config()
{
    static const Settings settings;
    return settings;
}

// The windows puts go to, and which of them came after the press. Qt creates windows on its main
// thread and reads events on a thread of its own.
std::mutex guard;
std::set<xcb_window_t> windows;
std::set<xcb_window_t> windowsAfterPress;
std::atomic<bool> pressed{false};
// The frame being put: puts since the last flush.
bool framePending = false;
bool frameIntoNew = false;
xcb_window_t frameWindow = XCB_NONE;
int frameLeft, frameTop, frameRight, frameBottom;  // the bounds of its puts

// The function this one stands in for, in libxcb or an extension's library. MIT-SHM's comes with
// Qt's platform plugin, which is loaded on its own: loaded by the first call, but out of the
// preloaded library's reach.
template <typename F>
F Next(const char* name, const char* library = nullptr)
{
    void* real = dlsym(RTLD_NEXT, name);
    if (!real && library) {
        if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) real = dlsym(handle, name);
    }
    if (!real) {
        Config().Say("firstframe: a libxcb function is missing: ");
        Config().Say(name);
        Config().Say("\n");
        _exit(111);
    }
    return reinterpret_cast<F>(real);
}

long PeakKib() { return PeakKibFrom("/proc/self/status"); }

// A put of pixels into the box x, y, w, h of a drawable.
void Put(xcb_drawable_t drawable, int x, int y, int w, int h)
{
    std::lock_guard<std::mutex> lock(guard);
    if (!windows.count(drawable)) return;  // a pixmap: not on screen yet
    if (!framePending) {
        frameLeft = x, frameTop = y, frameRight = x + w, frameBottom = y + h;
    } else {
        frameLeft = std::min(frameLeft, x), frameTop = std::min(frameTop, y);
        frameRight = std::max(frameRight, x + w), frameBottom = std::max(frameBottom, y + h);
    }
    framePending = true;
    frameWindow = drawable;
    frameIntoNew = frameIntoNew || (pressed && windowsAfterPress.count(drawable));
}

// Whether the frame whose puts are flushed now ends the program.
bool Ends()
{
    const Settings& s = Config();
    switch (s.end) {
    case End::First:
        return true;
    case End::NewWindow:
        return pressed && frameIntoNew;
    case End::Box:
        return pressed && frameLeft <= s.x && frameTop <= s.y && s.x + s.w <= frameRight && s.y + s.h <= frameBottom;
    case End::Never:
        break;
    }
    return false;
}

void Press()
{
    if (pressed.exchange(true)) return;
    CALLGRIND_ZERO_STATS;
    Config().Say("press\n");
}

// Sees a button press among the events Qt reads: the core event, or XInput 2's.
xcb_generic_event_t* Seen(xcb_connection_t* c, xcb_generic_event_t* e)
{
    if (!e || pressed || Config().end == End::First) return e;
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_BUTTON_PRESS) {
        Press();
    } else if (type == XCB_GE_GENERIC) {
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(e);
        // Qt carries its own copy of libxcb-xinput: its extension record is out of reach, so
        // libxcb is asked with one of ours (a round trip the first time, before any press).
        static xcb_extension_t input{"XInputExtension", 0};
        const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, &input);
        if (data && data->present && generic->extension == data->major_opcode &&
            generic->event_type == kInputButtonPress)
            Press();
    }
    return e;
}

}  // namespace

extern "C" {

xcb_void_cookie_t xcb_create_window(xcb_connection_t* c, uint8_t depth, xcb_window_t wid, xcb_window_t parent,
                                    int16_t x, int16_t y, uint16_t width, uint16_t height, uint16_t border_width,
                                    uint16_t _class, xcb_visualid_t visual, uint32_t value_mask,
                                    const void* value_list)
{
    using F = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_window_t, int16_t, int16_t,
                                    uint16_t, uint16_t, uint16_t, uint16_t, xcb_visualid_t, uint32_t, const void*);
    static const F real = Next<F>("xcb_create_window");
    {
        std::lock_guard<std::mutex> lock(guard);
        windows.insert(wid);
        if (pressed) windowsAfterPress.insert(wid);
    }
    return real(c, depth, wid, parent, x, y, width, height, border_width, _class, visual, value_mask, value_list);
}

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable, uint32_t gc,
                                    uint16_t total_width, uint16_t total_height, uint16_t src_x, uint16_t src_y,
                                    uint16_t src_width, uint16_t src_height, int16_t dst_x, int16_t dst_y,
                                    uint8_t depth, uint8_t format, uint8_t send_event, uint32_t shmseg,
                                    uint32_t offset)
{
    using F = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, uint32_t, uint16_t, uint16_t, uint16_t,
                                    uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t,
                                    uint32_t, uint32_t);
    static const F real = Next<F>("xcb_shm_put_image", "libxcb-shm.so.0");
    Put(drawable, dst_x, dst_y, src_width, src_height);
    return real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height, dst_x, dst_y, depth,
                format, send_event, shmseg, offset);
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                uint16_t width, uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad,
                                uint8_t depth, uint32_t data_len, const uint8_t* data)
{
    using F = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_drawable_t, xcb_gcontext_t, uint16_t, uint16_t,
                                    int16_t, int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);
    static const F real = Next<F>("xcb_put_image");
    Put(drawable, dst_x, dst_y, width, height);
    return real(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
}

xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, xcb_drawable_t src_drawable, xcb_drawable_t dst_drawable,
                                xcb_gcontext_t gc, int16_t src_x, int16_t src_y, int16_t dst_x, int16_t dst_y,
                                uint16_t width, uint16_t height)
{
    using F = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, xcb_drawable_t, xcb_gcontext_t, int16_t,
                                    int16_t, int16_t, int16_t, uint16_t, uint16_t);
    static const F real = Next<F>("xcb_copy_area");
    Put(dst_drawable, dst_x, dst_y, width, height);
    return real(c, src_drawable, dst_drawable, gc, src_x, src_y, dst_x, dst_y, width, height);
}

// A frame is on the server once the puts before it are flushed.
int xcb_flush(xcb_connection_t* c)
{
    using F = int (*)(xcb_connection_t*);
    static const F real = Next<F>("xcb_flush");
    const int flushed = real(c);
    char line[160];
    bool ends = false;
    {
        std::lock_guard<std::mutex> lock(guard);
        if (!framePending) return flushed;
        ends = Ends();
        framePending = frameIntoNew = false;
        std::snprintf(line, sizeof line, "frame 0x%x %ld %d %d,%d,%d,%d\n", unsigned(frameWindow), PeakKib(),
                      ends ? 1 : 0, frameLeft, frameTop, frameRight - frameLeft, frameBottom - frameTop);
    }
    Config().Say(line);
    if (ends) _exit(0);
    return flushed;
}

xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* c)
{
    using F = xcb_generic_event_t* (*)(xcb_connection_t*);
    static const F real = Next<F>("xcb_wait_for_event");
    return Seen(c, real(c));
}

xcb_generic_event_t* xcb_poll_for_event(xcb_connection_t* c)
{
    using F = xcb_generic_event_t* (*)(xcb_connection_t*);
    static const F real = Next<F>("xcb_poll_for_event");
    return Seen(c, real(c));
}

xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* c)
{
    using F = xcb_generic_event_t* (*)(xcb_connection_t*);
    static const F real = Next<F>("xcb_poll_for_queued_event");
    return Seen(c, real(c));
}
}
