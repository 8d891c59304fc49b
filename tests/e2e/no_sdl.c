/* A stand-in for SDL2's run-time library that has none of its functions:
   QELrt, finding it first on the library path, must run on as it does
   when SDL fails to start. */
int qel_no_sdl_here(void) { return 0; }
