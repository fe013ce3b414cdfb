/*
 * Stores the command line first, since program_entry takes no arguments.
 */
#include "lib/entry.h"

int main(int argc, char** argv) {
  salvek::lib::set_command_line(argc, argv);
  salvek::lib::program_entry();
}
