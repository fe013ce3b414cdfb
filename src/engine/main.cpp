// The program the web engine runs for its helper processes (the zygote, the renderer forked from it, the
// utilities): the engine's own process main, after one thing of ours. The engine loads and starts far more
// of its library in a renderer than the renderer needs once the pages have loaded (about 50 MiB of
// resident code), and only a process can give back its own pages; so each helper installs a handler that
// does when the host asks (see `signal_code_pages_release`). The zygote installs it before it forks, so
// every renderer has it from its first instruction.
#include <ctime>

#include <QCoreApplication>

#include "shell/linux/file_pages.h"
#include "shell/linux/large_blocks.h"

namespace QtWebEngineCore {
int processMain(int argc, const char** argv);
}  // namespace QtWebEngineCore

// A sandboxed helper cannot read the time zone's file; the engine answers local time for it through the
// host. Its helper program must route the C library's local time calls there (the engine library calls
// them through the program's definitions).
namespace sandbox {
struct tm* localtime_override(const time_t* timep);
struct tm* localtime_r_override(const time_t* timep, struct tm* result);
}  // namespace sandbox

extern "C" {
__attribute__((visibility("default"))) struct tm* localtime(const time_t* timep) {
  return sandbox::localtime_override(timep);
}
__attribute__((visibility("default"))) struct tm* localtime_r(const time_t* timep, struct tm* result) {
  return sandbox::localtime_r_override(timep, result);
}
}

int main(int argc, const char** argv) {
  // Before the engine allocates anything; the zygote's renderers keep it.
  (void)salvek::shell::give_back_large_blocks();
  salvek::shell::install_code_pages_handler();
  // The engine reads its paths and the application's name through Qt's application object.
  int qt_argc = argc;
  QCoreApplication application(qt_argc, const_cast<char**>(argv));
  return QtWebEngineCore::processMain(argc, argv);
}
