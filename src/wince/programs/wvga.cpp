/*
 * Runs the program with `wvga_profile` and returns its exit status.
 */
#include "wince/winmain.h"

int main() { return ovx::winmain_run(ovx::wvga_profile); }
