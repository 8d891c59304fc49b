// Palette, fonts and image-file commands: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_palette_bindings[] = {
    {-1, nullptr},
};
