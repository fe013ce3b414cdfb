/*
 * Remembers the command line of this process behind a mutex and looks for the login flag in it, or
 * in that of a later launch.
 */
#include "frame/launch.h"

#include <algorithm>
#include <mutex>

#include "frame/main_window.h"

namespace salvek::frame {
namespace {

std::mutex& args_mutex() {
  static std::mutex m;
  return m;
}
std::vector<std::string>& process_args() {
  static std::vector<std::string> args;
  return args;
}

}  // namespace

// Searches the first element too, so a list of just "--autostart" gives true here, while
// launched_with_autostart gives false for it.
bool argv_has_autostart(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), kAutostartArg) != args.end();
}

void set_process_arguments(std::vector<std::string> args) {
  std::lock_guard lock(args_mutex());
  process_args() = std::move(args);
}

bool launched_with_autostart() {
  std::lock_guard lock(args_mutex());
  const auto& args = process_args();
  // The size test comes first because begin() + 1 is not valid on an empty list.
  return args.size() > 1 && std::find(args.begin() + 1, args.end(), kAutostartArg) != args.end();
}

void on_second_instance(const shell::AppPtr& app, const std::vector<std::string>& args,
                        const std::string& /*working_directory*/) {
  if (argv_has_autostart(args)) return;
  (void)show_main_window(app);
}

}  // namespace salvek::frame
