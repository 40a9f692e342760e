/*
 * Runs the tool on the arguments after the program name, returning its exit code.
 */
#include <iostream>

#include "StageTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return stagetool::run(args, std::cout, std::cerr);
}
