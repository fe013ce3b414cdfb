// One request through the dispatcher on the in-memory shell, as a page in `window` would send it.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "frame/dispatcher.h"
#include "shell/memory/shell.h"

namespace salvek::testing {

// The one reply; the blocking pool and the main thread's queue are run first when asked to.
inline shell::Result<shell::Json> dispatch_call(const std::shared_ptr<shell::MemoryApp>& app, const std::string& name,
                                                const std::string& body, const std::string& window,
                                                bool drain_main_thread = false) {
  std::optional<shell::Result<shell::Json>> reply;
  shell::CommandRequest request;
  request.name = name;
  request.body = body;
  request.window_label = window;
  request.reply = [&](shell::Result<shell::Json> r) { reply = std::move(r); };
  EXPECT_TRUE(frame::dispatch_command(app, std::move(request))) << name;
  app->drain_blocking();
  if (drain_main_thread) app->drain_main_thread();
  EXPECT_TRUE(reply.has_value()) << name;
  return reply ? std::move(*reply) : shell::Result<shell::Json>(shell::make_error("no reply"));
}

}  // namespace salvek::testing
