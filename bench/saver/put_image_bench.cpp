// The yardstick for the saver's presents: the CPU that a plain X client spends to put the rectangles of a
// Move on a screen-sized drawable with XPutImage. Each frame puts the part that one step of the Move
// changes (the picture and the strip it left, 404x300 for steps of 4 pixels) from an image in the
// client's memory and waits for the server to have done it; the CPU is this process's own, from
// /proc/self/stat, over the seconds after the warm-up. The drawable is a pixmap, so that this can run
// beside the saver, on the same server at the same time, without covering its window.
//
//   put_image_bench --display :N [--seconds 10] [--warmup 0] [--fps 100] [--width 404] [--height 300]
//                   [--step 4]      (--fps 0: as fast as the server takes them)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/saver/proc_cpu.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with C++ names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

double CpuSeconds() {
    return skenvara::bench::CpuSecondsFromStat("/proc/self/stat");
}

int Usage() {
    std::fprintf(stderr,
                 "usage: put_image_bench --display :N [--seconds S] [--fps F] [--width W] [--height H] "
                 "[--step S]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string display_name;
    double seconds = 10, warmup = 0, fps = 100;
    int w = 404, h = 300, step = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--display")
            display_name = value;
        else if (key == "--seconds")
            seconds = std::atof(value);
        else if (key == "--warmup")
            warmup = std::atof(value);
        else if (key == "--fps")
            fps = std::atof(value);
        else if (key == "--width")
            w = std::atoi(value);
        else if (key == "--height")
            h = std::atoi(value);
        else if (key == "--step")
            step = std::atoi(value);
        else
            return Usage();
    }
    if (display_name.empty() || argc % 2 == 0 || w <= 0 || h <= 0 || step <= 0) return Usage();
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) {
        std::fprintf(stderr, "put_image_bench: cannot open display %s\n", display_name.c_str());
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    if (w > width || h > height) return Usage();
    const Pixmap target =
        XCreatePixmap(display, RootWindow(display, screen), static_cast<unsigned>(width),
                      static_cast<unsigned>(height), static_cast<unsigned>(DefaultDepth(display, screen)));
    const GC gc = XCreateGC(display, target, 0, nullptr);

    // The picture lies in client memory, as the saver's back buffer does.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>((x * 255 / width) | ((y * 255 / height) << 8) | 0x800000);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, width * 4);

    const int top = (height - h) / 2, travel = width - w;
    long long frames = 0;
    int x = 0, direction = 1;
    const auto start = std::chrono::steady_clock::now();
    const auto t0 = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(warmup));
    const auto end = t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    double cpu0 = warmup > 0 ? -1 : CpuSeconds();
    auto next = start;
    while (std::chrono::steady_clock::now() < end) {
        if (cpu0 < 0 && std::chrono::steady_clock::now() >= t0) {
            cpu0 = CpuSeconds();
            frames = 0;
        }
        XPutImage(display, target, gc, image, x, top, x, top, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
        XSync(display, False);
        ++frames;
        x += direction * step;
        if (x < 0 || x > travel) {
            direction = -direction;
            x += 2 * direction * step;
        }
        if (fps > 0) {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
        }
    }
    const double cpu = CpuSeconds() - cpu0;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    image->data = nullptr;  // the vector owns the pixels
    XDestroyImage(image);
    XFreeGC(display, gc);
    XFreePixmap(display, target);
    XCloseDisplay(display);

    std::printf("XPutImage %dx%d\n", w, h);
    std::printf("  frames          %lld in %.1f s: %.1f per second\n", frames, elapsed, frames / elapsed);
    std::printf("  cpu             %.2f s: %.1f %% of one core\n", cpu, 100.0 * cpu / elapsed);
    std::printf("  cpu/frame       %.3f ms\n", frames ? 1000.0 * cpu / double(frames) : 0.0);
    return 0;
}
