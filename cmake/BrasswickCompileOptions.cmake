# Compile settings shared by every target of our own.

# The DSP relies on exact single-precision rounding (the clipper's (x + 0.1f) - 0.1f
# and the filters' 1e-18 feedback offset), so nothing may fuse or reassociate.
set(BRASSWICK_STRICT_FP_FLAGS -ffp-contract=off -fno-fast-math -fno-unsafe-math-optimizations)

set(BRASSWICK_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wconversion
    -Wno-sign-conversion -Werror)

if(BRASSWICK_SANITIZE)
    add_compile_options(-fsanitize=${BRASSWICK_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${BRASSWICK_SANITIZE})
    if(BRASSWICK_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

add_compile_options(${BRASSWICK_STRICT_FP_FLAGS})

# The block loops get a second copy for x86-64 processors with AVX, picked when the library
# loads (an ifunc); the baseline copy stays plain x86-64. The sanitizer builds keep the baseline
# copy alone, so that their test runs cover it on any processor.
if(BRASSWICK_CPU_DISPATCH AND NOT BRASSWICK_SANITIZE AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
   AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(BRASSWICK_CLONES_FOR_AVX ON)
else()
    set(BRASSWICK_CLONES_FOR_AVX OFF)
endif()

# Everything is built position-independent; without this every public member function called
# from its own source file (per sample, in the DSP) goes through the PLT and is never inlined.
add_compile_options(-fno-semantic-interposition)

# JUCE settings shared by the plug-in and the host test: no web browser, curl or the codecs
# Debian's JUCE does not bundle, no splash screen or usage reporting.
set(BRASSWICK_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

# Our own sources get the strict warnings; JUCE's module sources, which are compiled into
# the same shared-code library, keep their own.
function(brasswick_own_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${BRASSWICK_WARNING_FLAGS}")
endfunction()

# Lets a target include JUCE module headers without compiling the modules again: the modules
# are compiled once, into the plug-in's shared-code library, which every binary links.
function(brasswick_use_juce_headers target)
    target_include_directories(${target} SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
    target_compile_definitions(${target} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_MODULE_AVAILABLE_juce_core=1
        JUCE_MODULE_AVAILABLE_juce_audio_basics=1
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
endfunction()
