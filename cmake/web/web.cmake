# The web build's dependencies (docs/web.md): every one built by scripts/web from Debian's sources
# into one prefix, or compiled here from its unpacked source (ImGui, stb). Stands where the desktop
# build has find_package and cmake/dependencies.cmake, with the same target names.
if(NOT TIDEWOOD_WEB_SOURCES)
  message(FATAL_ERROR "The web build is made by scripts/web, which passes -DTIDEWOOD_WEB_SOURCES")
endif()
include(${TIDEWOOD_WEB_SOURCES})
list(APPEND CMAKE_FIND_ROOT_PATH ${TIDEWOOD_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${TIDEWOOD_WEB_PREFIX})

find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
# Ours, not the one in emscripten's sysroot, which asks for emscripten's own download of SDL.
set(SDL2_DIR ${TIDEWOOD_WEB_PREFIX}/lib/cmake/SDL2)
find_package(SDL2 REQUIRED CONFIG NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2-static)
  message(FATAL_ERROR "scripts/web's SDL2 build is missing from ${TIDEWOOD_WEB_PREFIX}")
endif()
# clang names the desktop's GCC-only warnings unknown; the rest of the set holds.
target_compile_options(tidewood_warnings INTERFACE -Wno-unknown-warning-option
  -Wno-dollar-in-identifier-extension # EM_ASM names its arguments $0, $1
  -Wno-deprecated-experimental-coroutine) # what include/coroutine is for

# What libc++ 13 lacks, for every file of ours (compat.h, include/coroutine).
add_compile_options("SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/compat.h")
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/include)

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${TIDEWOOD_WEB_GLM})

add_library(tidewood_web_sdl2 INTERFACE)
target_link_libraries(tidewood_web_sdl2 INTERFACE SDL2::SDL2-static)
add_library(tidewood::sdl2 ALIAS tidewood_web_sdl2)

# WebGL 2 through emscripten's GL ES 3 library; the engine's epoxy calls are answered by
# include/epoxy/gl.h.
add_library(tidewood_web_gl INTERFACE)
target_link_options(tidewood_web_gl INTERFACE -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(tidewood::gl ALIAS tidewood_web_gl)

set(_imgui ${TIDEWOOD_WEB_IMGUI})
add_library(tidewood_imgui STATIC
  ${_imgui}/imgui.cpp ${_imgui}/imgui_draw.cpp ${_imgui}/imgui_tables.cpp ${_imgui}/imgui_widgets.cpp
  ${_imgui}/backends/imgui_impl_opengl3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../imgui_impl_opengl3_es3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stb_image_write.cpp)
target_include_directories(tidewood_imgui SYSTEM PUBLIC ${_imgui} ${_imgui}/backends ${TIDEWOOD_WEB_STB})
target_include_directories(tidewood_imgui PRIVATE ${_imgui}/backends)
# The plain copy compiles as ES 3 too here; only the renamed one (ui_gl_backend.cpp) is called.
target_compile_definitions(tidewood_imgui PRIVATE IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(tidewood_imgui PUBLIC tidewood_web_gl)
# The ES copy includes the plain one: the two never share a translation unit.
set_target_properties(tidewood_imgui PROPERTIES UNITY_BUILD OFF)
add_library(tidewood::imgui ALIAS tidewood_imgui)

add_library(tidewood_recast INTERFACE)
target_include_directories(tidewood_recast SYSTEM INTERFACE ${TIDEWOOD_WEB_PREFIX}/include/recastnavigation)
target_link_libraries(tidewood_recast INTERFACE
  ${TIDEWOOD_WEB_PREFIX}/lib/libDetourCrowd.a ${TIDEWOOD_WEB_PREFIX}/lib/libDetour.a
  ${TIDEWOOD_WEB_PREFIX}/lib/libRecast.a)
add_library(tidewood::recast ALIAS tidewood_recast)
