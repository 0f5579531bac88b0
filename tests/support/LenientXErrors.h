#pragma once

#include <dlfcn.h>

#include <cstdio>

// Puts an X error handler in place that reports and carries on. On a bare X server (no window
// manager) some of JUCE's window requests fail, and outside a JUCE application JUCE sets no
// handler, so Xlib's own ends the program. JUCE loads libX11 at run time, so the handler is set
// through that same library; call this once JUCE has opened the display. The library is also
// kept loaded for the rest of the process: JUCE unloads it at shutdown, and what Xlib still
// holds for its display would then show to LeakSanitizer as leaks from an unknown module.
namespace LenientXErrors
{
// The start of Xlib's XErrorEvent, without including Xlib.
struct ErrorEvent
{
    int type;
    void* display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};

inline int reportAndContinue(void*, ErrorEvent* event)
{
    std::fprintf(stderr, "X error %d (request %d) ignored\n", event != nullptr ? event->errorCode : 0,
                 event != nullptr ? event->requestCode : 0);
    return 0;
}

inline void install()
{
    using Handler = int (*)(void*, ErrorEvent*);
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
    {
        if (auto setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler")))
            setHandler(reportAndContinue);
        dlclose(x11);
    }
}
} // namespace LenientXErrors
