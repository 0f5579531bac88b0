#pragma once

#include <dlfcn.h>

#include <cstdio>

// Puts an X error handler in place that reports and carries on. On a bare X server (no window
// manager) some of JUCE's window requests fail, and outside a JUCE application JUCE sets no
// handler, so Xlib's own ends the program. JUCE loads libX11 at run time, so the handler is set
// through that same library; call this once JUCE has opened the display.
namespace LenientXErrors
{
inline int reportAndContinue(void*, void*)
{
    std::fputs("an X error was ignored\n", stderr);
    return 0;
}

inline void install()
{
    using Handler = int (*)(void*, void*);
    if (void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        if (auto setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler")))
            setHandler(reportAndContinue);
        dlclose(x11);
    }
}
} // namespace LenientXErrors
