#include "program/entry.h"
#include "shell/linux/large_blocks.h"
#include "shell/start_instants.h"

int main(int argc, char** argv) {
  (void)salvek::shell::give_back_large_blocks();
  salvek::shell::start_instant("main");
  salvek::program::set_command_line(argc, argv);
  salvek::program::run();
}
