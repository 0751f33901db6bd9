/* The packaged stb_image decoder compiled into the fuzz target with its sanitizer flags. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
