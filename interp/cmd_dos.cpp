// Files, directories, DOS services, time and ports: the dispatcher bodies of these commands.
#include "dispatch.h"

const SysprocBinding cmd_dos_bindings[] = {
    {-1, nullptr},
};
