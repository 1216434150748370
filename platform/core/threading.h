#pragma once
// Whether this build may start threads. The browser's build runs on one thread (docs/web.md): work
// that the desktop does on a helper thread (the scene load, the fonts, the save writer) is done in
// place there, and the code that would start one asks this first.

namespace platform
{

#ifdef __EMSCRIPTEN__
inline constexpr bool HasThreads = false;
#else
inline constexpr bool HasThreads = true;
#endif

} // namespace platform
