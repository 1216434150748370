// The PNG writer's implementation, which the desktop build takes from the system's stb library.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
