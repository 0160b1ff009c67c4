// Sees a window of a private X display drawn, for the start-up benchmark: when a frame reaches
// the window (XDamage), it grabs the window's boxes; the frame that counts is the first one whose
// boxes already hold what they hold once the window has settled. Reads one command a line on
// stdin and answers one line on stdout (times in ms, memory in KiB):
//   start BOXES PROGRAM  starts the program; "drawn MS PEAK WINDOW CPU" once its window is drawn,
//                        CPU being the processor time of all its threads until then
//   press new BOXES      "armed"; then, from the next button press to the next window drawn:
//                        "drawn MS PEAK WINDOW CPU"
//   press same BOXES     the same, for the last window drawn changing in its boxes
//   stop                 ends the program; "stopped"
// BOXES is x,y,w,h[;x,y,w,h...] in the window's pixels, or "all". Failures answer "error TEXT".

#include "peak.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A window still painting does so more often than this; one that has settled does not.
constexpr double kSettledAfterMs = 300;
constexpr double kLongestSettleMs = 3000;
constexpr double kGiveUpMs = 20000;

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Box {
    int x, y, w, h;
};

struct Frame {
    double at;
    long peakKib;
    double cpuMs;
    std::vector<uint8_t> pixels;  // empty: the grab failed
};

class Failure : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

long PeakKib(pid_t pid)
{
    if (pid <= 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    return PeakKibFrom(path);
}

// Time on a processor of every thread of the process, in ms; less hit by a busy machine than the
// time on the clock.
double CpuMs(pid_t pid)
{
    if (pid <= 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    DIR* tasks = opendir(path);
    if (!tasks) return 0;
    double ms = 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char stat[320];
        std::snprintf(stat, sizeof stat, "/proc/%d/task/%.200s/schedstat", int(pid), task->d_name);
        if (FILE* f = std::fopen(stat, "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) ms += ns / 1e6;
            std::fclose(f);
        }
    }
    closedir(tasks);
    return ms;
}

class Watch {
public:
    Watch()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) throw Failure("cannot open the display");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;

        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
        if (!damage || !damage->present) throw Failure("the display has no DAMAGE");
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));

        const xcb_query_extension_reply_t* input = xcb_get_extension_data(c_, &xcb_input_id);
        if (!input || !input->present) throw Failure("the display has no XInputExtension");
        inputOpcode_ = input->major_opcode;
        free(xcb_input_xi_query_version_reply(c_, xcb_input_xi_query_version(c_, 2, 2), nullptr));

        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &events);
        // Raw presses reach every client that asks, whoever else takes the click.
        struct {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        xcb_input_xi_select_events(c_, root_, 1, &mask.head);
        // A round trip: the server has taken the selections before the first command.
        free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

    ~Watch()
    {
        Stop();
        xcb_disconnect(c_);
    }

    std::string Start(const std::vector<Box>& boxes, const std::string& program)
    {
        if (child_ > 0) throw Failure("a program is running already");
        Drain();
        const double started = NowMs();
        child_ = fork();
        if (child_ < 0) throw Failure("cannot fork");
        if (child_ == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return WaitDrawn(started, boxes, std::nullopt, {});
    }

    std::string Press(bool newWindow, const std::vector<Box>& boxes)
    {
        if (child_ <= 0) throw Failure("no program is running");
        Drain();
        std::optional<xcb_window_t> same;
        std::vector<uint8_t> before;
        if (!newWindow) {
            if (!last_) throw Failure("no window drawn yet");
            same = last_;
            before = Grab(last_, boxes);
        }
        std::cout << "armed" << std::endl;
        const double deadline = NowMs() + kGiveUpMs;
        for (;;) {
            auto event = Next(deadline);
            if (!event) throw Failure("no button was pressed");
            const double at = NowMs();
            const bool press =
                (event->response_type & 0x7f) == XCB_GE_GENERIC &&
                reinterpret_cast<xcb_ge_generic_event_t*>(event.get())->extension == inputOpcode_ &&
                reinterpret_cast<xcb_ge_generic_event_t*>(event.get())->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
            if (press) return WaitDrawn(at, boxes, same, before);
            Handle(event.get(), nullptr);
        }
    }

    void Stop()
    {
        if (child_ <= 0) return;
        kill(child_, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (waitpid(child_, nullptr, WNOHANG) == child_) {
                child_ = 0;
                return;
            }
            usleep(10000);
        }
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = 0;
    }

private:
    struct Event {
        void operator()(xcb_generic_event_t* e) const { free(e); }
    };
    using EventPtr = std::unique_ptr<xcb_generic_event_t, Event>;

    EventPtr Next(double deadline)
    {
        for (;;) {
            xcb_flush(c_);
            if (xcb_generic_event_t* e = xcb_poll_for_event(c_)) return EventPtr(e);
            if (xcb_connection_has_error(c_)) throw Failure("lost the display");
            const double left = deadline - NowMs();
            if (left <= 0) return nullptr;
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&fd, 1, int(left) + 1);
        }
    }

    // Takes what is queued: windows created get a damage watch; nothing else matters here.
    void Drain()
    {
        xcb_flush(c_);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            Handle(e, nullptr);
            free(e);
        }
    }

    // Watches every top-level window from its creation, so that no frame comes before the watch.
    // Returns the window a damage report is for, or one mapped into *mapped.
    xcb_window_t Handle(xcb_generic_event_t* e, xcb_window_t* mapped)
    {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* create = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (!create->override_redirect && !damages_.count(create->window)) {
                const xcb_damage_damage_t damage = xcb_generate_id(c_);
                xcb_damage_create(c_, damage, create->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                damages_[create->window] = damage;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            // The server frees a window's damage with the window.
            damages_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (mapped && !map->override_redirect && damages_.count(map->window)) *mapped = map->window;
        } else if (type == damageEvent_) {
            auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            xcb_damage_subtract(c_, notify->damage, XCB_NONE, XCB_NONE);
            return notify->drawable;
        }
        return XCB_NONE;
    }

    std::vector<uint8_t> Grab(xcb_window_t window, const std::vector<Box>& boxes)
    {
        std::vector<Box> asked = boxes;
        if (asked.empty()) {
            auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
            if (!g) return {};
            asked.push_back({0, 0, g->width, g->height});
            free(g);
        }
        std::vector<uint8_t> pixels;
        for (const Box& b : asked) {
            auto* image = xcb_get_image_reply(
                c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, b.x, b.y, b.w, b.h, ~0u), nullptr);
            if (!image) return {};
            const uint8_t* data = xcb_get_image_data(image);
            pixels.insert(pixels.end(), data, data + xcb_get_image_data_length(image));
            free(image);
        }
        return pixels;
    }

    // A box that is all one colour holds no text, whatever it was meant to show.
    static bool Varied(const std::vector<uint8_t>& pixels)
    {
        for (size_t i = 4; i + 4 <= pixels.size(); i += 4)
            if (std::memcmp(&pixels[i], &pixels[0], 3) != 0) return true;
        return false;
    }

    std::string WaitDrawn(double from, const std::vector<Box>& boxes, std::optional<xcb_window_t> same,
                          const std::vector<uint8_t>& before)
    {
        xcb_window_t target = same.value_or(XCB_NONE);
        std::vector<Frame> frames;
        double lastDamage = 0;
        const double deadline = from + kGiveUpMs;
        for (;;) {
            double until = deadline;
            if (!frames.empty()) until = std::min(lastDamage + kSettledAfterMs, frames.front().at + kLongestSettleMs);
            auto event = Next(until);
            if (!event) break;
            xcb_window_t mapped = XCB_NONE;
            const xcb_window_t damaged = Handle(event.get(), target ? nullptr : &mapped);
            if (mapped) target = mapped;
            if (!target || damaged != target) continue;
            const double at = NowMs();
            lastDamage = at;
            frames.push_back({at, PeakKib(child_), CpuMs(child_), Grab(target, boxes)});
        }
        if (frames.empty()) throw Failure(target ? "the window was never drawn" : "no window was mapped");
        const std::vector<uint8_t> settled = Grab(target, boxes);
        if (settled.empty() || !Varied(settled)) throw Failure("the window settled blank");
        if (same && settled == before) throw Failure("the window did not change");
        for (const Frame& f : frames) {
            if (f.pixels != settled) continue;
            last_ = target;
            std::ostringstream out;
            out << "drawn " << (f.at - from) << ' ' << f.peakKib << " 0x" << std::hex << target << std::dec << ' '
                << f.cpuMs;
            return out.str();
        }
        throw Failure("no frame showed what the window settled on");
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    uint8_t damageEvent_ = 0;
    uint8_t inputOpcode_ = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> damages_;
    xcb_window_t last_ = XCB_NONE;
    pid_t child_ = 0;
};

std::vector<Box> ParseBoxes(const std::string& text)
{
    std::vector<Box> boxes;
    if (text == "all") return boxes;
    std::istringstream in(text);
    std::string one;
    while (std::getline(in, one, ';')) {
        Box b{};
        if (std::sscanf(one.c_str(), "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h) != 4 || b.w <= 0 || b.h <= 0)
            throw Failure("bad box " + one);
        boxes.push_back(b);
    }
    if (boxes.empty()) throw Failure("no boxes");
    return boxes;
}

}  // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    try {
        Watch watch;
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::string command;
            in >> command;
            try {
                if (command == "start") {
                    std::string boxes, program;
                    in >> boxes >> program;
                    std::cout << watch.Start(ParseBoxes(boxes), program) << std::endl;
                } else if (command == "press") {
                    std::string which, boxes;
                    in >> which >> boxes;
                    if (which != "new" && which != "same") throw Failure("press new or press same");
                    std::cout << watch.Press(which == "new", ParseBoxes(boxes)) << std::endl;
                } else if (command == "stop") {
                    watch.Stop();
                    std::cout << "stopped" << std::endl;
                } else {
                    throw Failure("unknown command " + command);
                }
            } catch (const Failure& f) {
                std::cout << "error " << f.what() << std::endl;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drawwatch: %s\n", e.what());
        return 1;
    }
    return 0;
}
