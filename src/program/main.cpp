/*
 * Marks the start instant before anything else, then stores the arguments that the run follows.
 */
#include "program/entry.h"
#include "shell/start_instants.h"

int main(int argc, char** argv) {
  salvek::shell::start_instant("main");
  salvek::program::set_command_line(argc, argv);
  salvek::program::run();
}
