#include "calendar/commands.h"

#include <array>
#include <exception>

#include "calendar/calendar_save.h"
#include "commands/command_args.h"

namespace salvek::calendar {

namespace {

using commands::Body;

// The whole request runs on the blocking pool: the arguments, the guard (applied by the dispatcher from
// the row), the download folder, the checks and the file. Exactly one reply, also when the work throws.
shell::Result<Body> read_save_prayer_calendar(const shell::AppPtr& app, const shell::CommandRequest& request) {
  commands::CommandArgs args(request);
  auto start_date = args.text("startDate");
  if (!start_date) return shell::make_error(start_date.error());
  auto end_date = args.text("endDate");
  if (!end_date) return shell::make_error(end_date.error());
  auto content = args.text("content");
  if (!content) return shell::make_error(content.error());
  auto job = std::make_shared<CalendarExportJob>(
      CalendarExportJob{{}, std::move(start_date.value()), std::move(end_date.value()), std::move(content.value())});
  return Body([app, job]() -> shell::Result<shell::Json> {
    try {
      auto downloads = app->downloads_dir();
      if (!downloads) return shell::make_error(kDownloadsUnavailableText);
      if (auto made = shell::ensure_download_folder(downloads.value()); !made) {
        return shell::make_error(shell::download_folder_error(made.error()));
      }
      job->downloads = downloads.value();
      return run_calendar_export_job(*job, [&app](const std::string& folder) { return app->open_folder(folder).ok(); });
    } catch (const std::exception&) {
      return shell::make_error(kCouldNotFinishText);
    }
  });
}

constexpr std::array kCalendarCommands = {
    commands::Command{"save_prayer_calendar", true, read_save_prayer_calendar, commands::RunsOn::BlockingPool},
};

}  // namespace

commands::CommandTable calendar_commands() { return kCalendarCommands; }

}  // namespace salvek::calendar
