/*
 * Passes the arguments after the program name to RunRvctl and returns its status.
 */
#include "desk/cli/Rvctl.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return desk::cli::RunRvctl(args, std::cout, std::cerr);
}
