// Drives the player's preview window from outside, as a person at the desktop would: runs the
// player, waits for its window on the X display and for a line saying the app is ready, clicks
// the middle of the window, waits for a line saying the click arrived, and closes the window
// through the desktop's close request (WM_DELETE_WINDOW). Prints what it does and exits with the
// player's exit code (124 when a wait ran out, the player then killed).
//
//   window_driver SECONDS READY-TEXT CLICKED-TEXT -- PLAYER ARGS...
//
// The player's output is passed through to this program's standard output.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

pid_t child = -1;
int childOut = -1;
std::string seen;  // everything the player printed so far

void Say(const std::string& line) {
    std::printf("window_driver: %s\n", line.c_str());
    std::fflush(stdout);
}

// Reads what the player printed in the next `ms` milliseconds at most.
void ReadOutput(int ms) {
    if (childOut < 0) {
        usleep(static_cast<useconds_t>(ms) * 1000);
        return;
    }
    pollfd p{childOut, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[4096];
    ssize_t n = read(childOut, buf, sizeof buf);
    if (n > 0) {
        seen.append(buf, static_cast<size_t>(n));
        fwrite(buf, 1, static_cast<size_t>(n), stdout);
        std::fflush(stdout);
    } else if (n == 0) {
        close(childOut);
        childOut = -1;
    }
}

Window FindNamed(Display* d, Window w, const char* name) {
    char* title = nullptr;
    if (XFetchName(d, w, &title) && title) {
        bool match = std::strcmp(title, name) == 0;
        XFree(title);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = FindNamed(d, children[i], name);
    if (children) XFree(children);
    return found;
}

// Windows come and go while the player's window library sets up (and while it shuts down); one
// that vanishes between listing the tree and asking for its name answers BadWindow, which Xlib's
// default handler turns into an exit. Such a window is simply not the one looked for.
int IgnoreGoneWindows(Display*, XErrorEvent* e) {
    if (e->error_code != BadWindow && e->error_code != BadDrawable) Say("X error " + std::to_string(e->error_code));
    return 0;
}

int Finish(int code) {
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return code;
}

void SendButton(Display* d, Window w, int type, int x, int y) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.subwindow = None;
    e.xbutton.time = CurrentTime;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.same_screen = True;
    e.xbutton.button = Button1;
    e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "usage: window_driver SECONDS READY-TEXT CLICKED-TEXT -- PLAYER ARGS...\n");
        return 2;
    }
    const auto deadline = Clock::now() + std::chrono::duration<double>(std::atof(argv[1]));
    const std::string ready = argv[2], clicked = argv[3];

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 2;
    child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    close(pipeFds[1]);
    childOut = pipeFds[0];

    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        Say("no X display");
        return Finish(2);
    }
    XSetErrorHandler(IgnoreGoneWindows);
    auto waitFor = [&](auto done, const std::string& what) {
        while (!done()) {
            if (Clock::now() > deadline) {
                Say("gave up waiting for " + what);
                return false;
            }
            ReadOutput(20);
        }
        return true;
    };
    Window w = 0;
    if (!waitFor([&] { return (w = FindNamed(d, DefaultRootWindow(d), "tovela-player")) != 0; }, "the window"))
        return Finish(124);
    Say("the window is up");
    if (!waitFor([&] { return seen.find(ready) != std::string::npos; }, "\"" + ready + "\"")) return Finish(124);

    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    const int x = a.width / 2, y = a.height / 2;
    // The pointer really moves there (the window sees it enter and move); the press and the
    // release are sent to the window.
    XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
    XSync(d, False);
    ReadOutput(200);
    SendButton(d, w, ButtonPress, x, y);
    XSync(d, False);
    ReadOutput(100);
    SendButton(d, w, ButtonRelease, x, y);
    XSync(d, False);
    Say("clicked at " + std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(a.width) + "x" +
        std::to_string(a.height));
    if (!waitFor([&] { return seen.find(clicked) != std::string::npos; }, "\"" + clicked + "\"")) return Finish(124);

    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = w;
    close.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &close);
    XSync(d, False);
    Say("asked the window to close");

    int status = 0;
    while (true) {
        pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child) break;
        if (Clock::now() > deadline) {
            Say("gave up waiting for the player to end");
            return Finish(124);
        }
        ReadOutput(20);
    }
    child = -1;
    while (childOut >= 0 && Clock::now() < deadline) ReadOutput(50);
    XCloseDisplay(d);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    Say("the player exited with " + std::to_string(code));
    return code;
}
