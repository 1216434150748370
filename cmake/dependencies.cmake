# Debian ships these without CMake packages; wrap them as imported targets once.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

add_library(tidewood::sdl2 ALIAS PkgConfig::SDL2)
add_library(tidewood::gl ALIAS PkgConfig::EPOXY)

# Debian's libimgui ships the core as a static library and the backends as example sources;
# we build only the OpenGL3 backend (twice: desktop GL and GL ES) and feed input ourselves. A phone
# build points these at its cross-built prefix and the backends of the same ImGui source.
set(TIDEWOOD_IMGUI_INCLUDE /usr/include/imgui CACHE PATH "ImGui's headers")
set(TIDEWOOD_IMGUI_BACKENDS /usr/share/doc/libimgui-dev/examples/backends CACHE PATH
  "ImGui's backend sources (imgui_impl_opengl3.cpp)")
add_library(tidewood_imgui STATIC
  ${TIDEWOOD_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imgui_impl_opengl3_es3.cpp)
target_include_directories(tidewood_imgui SYSTEM PUBLIC ${TIDEWOOD_IMGUI_INCLUDE} ${TIDEWOOD_IMGUI_INCLUDE}/backends)
target_include_directories(tidewood_imgui PRIVATE ${TIDEWOOD_IMGUI_BACKENDS})
target_link_libraries(tidewood_imgui PUBLIC PkgConfig::IMGUI PkgConfig::EPOXY)
# The backend brings its own gl3w loader, a second loader beside epoxy whose Debian copy also
# indexes one past its table (undefined behaviour the sanitizers stop at); it uses epoxy instead.
target_compile_definitions(tidewood_imgui PRIVATE IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
# The ES 3 copy (imgui_impl_opengl3_es3.cpp) includes it itself, before its own defines.
set_source_files_properties(${TIDEWOOD_IMGUI_BACKENDS}/imgui_impl_opengl3.cpp
  PROPERTIES COMPILE_OPTIONS "-include;epoxy/gl.h")
add_library(tidewood::imgui ALIAS tidewood_imgui)

add_library(tidewood_recast INTERFACE)
target_include_directories(tidewood_recast SYSTEM INTERFACE /usr/include/recastnavigation)
target_link_libraries(tidewood_recast INTERFACE Recast Detour DetourCrowd)
add_library(tidewood::recast ALIAS tidewood_recast)
