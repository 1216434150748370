#pragma once
// The web build's stand-in for epoxy: WebGL 2 is OpenGL ES 3.0, whose entry points emscripten
// links directly, so the engine's GL code compiles unchanged against the ES 3 header.
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl()
{
    return false;
}

inline int epoxy_gl_version()
{
    return 30;
}
