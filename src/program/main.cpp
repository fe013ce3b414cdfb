#include "program/entry.h"
#include "shell/start_instants.h"

int main(int argc, char** argv) {
  salvek::shell::start_instant("main");
  salvek::lib::set_command_line(argc, argv);
  salvek::lib::program_entry();
}
