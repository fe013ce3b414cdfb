// Routing of page calls: application commands versus shell commands, the permission check before a shell
// command runs, argument reading, and the replies the pages get.
#include "shell/page_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/host_events.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"

namespace salvek::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands in for the window system: it records each drag request as text, with the label of the
// window it was asked for, so a test can see what reached the host and what was stopped before it.
struct FakeHost : ShellCommandHost {
  std::vector<std::string> calls;
  Status start_dragging(Window& w) override {
    calls.push_back(w.label() + ".start_dragging");
    return {};
  }
  Status start_resize_dragging(Window& w, ResizeDirection d) override {
    // The direction is recorded as its number in the enum, so reordering ResizeDirection changes
    // the expected text.
    calls.push_back(w.label() + ".start_resize_dragging " + std::to_string(static_cast<int>(d)));
    return {};
  }
  Result<std::vector<Monitor>> available_monitors() override {
    Monitor m;
    m.name = "screen";
    m.bounds = {{0, 0}, {1920, 1080}};
    // The work area is 40 pixels lower in height than the bounds, so a reply that mixed up the two
    // would show. The scale factor is left at its default.
    m.work_area = {{0, 0}, {1920, 1040}};
    return std::vector<Monitor>{m};
  }
};

class PageCalls : public ::testing::Test {
 protected:
  std::shared_ptr<MemoryApp> app = salvek::testing::application_app();
  FakeHost host;
  PageCallRouting routing;
  // Each entry is a window label, a space and the command's full key. A grant belongs to one
  // window: set_size is granted to "ring" and to no other.
  std::vector<std::string> granted{"ring plugin:window|set_size",
                                   "main plugin:shell|open",
                                   "main plugin:event|emit",
                                   "main plugin:menu|new",
                                   "main plugin:autostart|is_enabled",
                                   "ring plugin:window|start_resize_dragging",
                                   "strict plugin:window|available_monitors"};

  void SetUp() override {
    routing.host_only_events = salvek::events::host_only_event_list();
    // The list is searched at each call, so a test may add grants after SetUp and they take effect
    // at once.
    routing.allowed = [this](std::string_view label, std::string_view key) {
      const std::string k = std::string(label) + " " + std::string(key);
      return std::find(granted.begin(), granted.end(), k) != granted.end();
    };
    (void)app->take_log();
  }

  // The one reply of a call, as JSON text or "error: <text>".
  std::string call(const std::string& label, const std::string& name, const std::string& args) {
    // Replies are collected rather than overwritten, so a call answered twice fails as surely as
    // one never answered. They are read as soon as routing returns, so the reply must have come by
    // then.
    std::vector<std::string> replies;
    route_page_call(app, label, name, args, routing, host,
                    [&](Result<Json> r) { replies.push_back(r ? r.value().dump() : "error: " + r.error()); });
    EXPECT_EQ(replies.size(), 1u) << name;
    return replies.empty() ? "" : replies.front();
  }
};

TEST_F(PageCalls, ShellCommandsNeedTheCallingWindowsGrantAndAnOwnPage) {
  // "main" has other grants but not this one. With no refusal text set, the reply is the short
  // form without the window's label.
  EXPECT_EQ(call("main", "plugin:window|set_size", R"({"width":10,"height":10})"),
            "error: plugin:window|set_size not allowed");
  routing.refusal = [](std::string_view label, std::string_view key) {
    return std::string(key) + " not allowed on window " + std::string(label);
  };
  EXPECT_EQ(call("coaching", "plugin:window|set_size", R"({"width":10,"height":10})"),
            "error: plugin:window|set_size not allowed on window coaching");
  // "ring" does hold this grant, so the refusal comes from the page alone: a grant counts only
  // while the window shows one of the application's own pages.
  routing.local_page = false;
  EXPECT_EQ(call("ring", "plugin:window|set_size", R"({"width":10,"height":10})"),
            "error: plugin:window|set_size not allowed on window ring");
  EXPECT_THAT(app->log(), IsEmpty()) << "a refused command changes nothing";

  // Nor an application command: a document that is not ours (a blank one the window was sent to) gets
  // no command at all, and the handler never hears of it.
  bool handled = false;
  routing.commands = [&](const AppPtr&, CommandRequest request) {
    handled = true;
    request.reply(Json(nullptr));
    return true;
  };
  EXPECT_EQ(call("main", "show_main", "{}"), "error: show_main not allowed on window main");
  EXPECT_FALSE(handled);

  routing.local_page = true;
  // No grant names show_main, and it still runs: application commands are not looked up in the
  // grants, only held back from pages that are not local.
  EXPECT_EQ(call("main", "show_main", "{}"), "null");
  EXPECT_TRUE(handled);
  // With no permission check set, shell commands are refused, even one the list grants; a missing
  // check must not mean that everything is allowed.
  routing.allowed = nullptr;
  EXPECT_EQ(call("ring", "plugin:window|set_size", R"({"width":10,"height":10})"),
            "error: plugin:window|set_size not allowed on window ring");
}

TEST_F(PageCalls, ApplicationCommandsGoToTheHandlerWithTheHostsLabel) {
  // With no handler set, an application command gets the same "not found" reply as an unknown one.
  EXPECT_EQ(call("ring", "get_final_pause", "{}"), "error: Command get_final_pause not found");

  std::vector<CommandRequest> seen;
  routing.commands = [&](const AppPtr&, CommandRequest request) {
    // Returning false means the handler has not taken the command, and the router then replies
    // "not found". It must not have replied itself in that case, or the page would get two
    // answers.
    if (request.name != "known") return false;
    // The reply has to come before the request is moved into the list.
    request.reply(Json{{"ok", true}});
    seen.push_back(std::move(request));
    return true;
  };
  // Empty argument text reaches the handler as "{}", so handlers can parse the body without a
  // special case.
  EXPECT_EQ(call("pause", "known", ""), R"({"ok":true})");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].window_label, "pause");
  EXPECT_EQ(seen[0].body, "{}");
  EXPECT_EQ(call("pause", "unknown", R"({"a":1})"), "error: Command unknown not found");
  // A name that only looks like a shell command is not one.
  EXPECT_EQ(call("main", "Plugin:shell|open", "{}"), "error: Command Plugin:shell|open not found");
}

TEST_F(PageCalls, SetSizeReadsWholePhysicalPixels) {
  struct Case {
    const char* args;
    const char* reply;
    const char* log;  // nullptr: the window is not touched
  };
  // Numbers may be written with a fraction or an exponent: 320.4 becomes 320 and 1e2 becomes 100.
  // Zero, negative and too large values are refused, not clamped; 18446744073709551615 is the
  // largest unsigned 64-bit number. Errors in one argument name the short command "set_size",
  // while errors in the whole text name the full key.
  const Case cases[] = {
      {R"({"width":320,"height":60})", "null", "ring.set_size 320x60"},
      {R"({"width":320.4,"height":1e2})", "null", "ring.set_size 320x100"},
      {R"({"height":60})",
       "error: invalid args `width` for command `set_size`: command set_size missing required key width", nullptr},
      {R"({"width":"320","height":60})", "error: invalid args `width` for command `set_size`: expected a number",
       nullptr},
      {R"({"width":0,"height":60})", "error: invalid args `width` for command `set_size`: value out of range", nullptr},
      {R"({"width":-5,"height":60})", "error: invalid args `width` for command `set_size`: value out of range",
       nullptr},
      {R"({"width":320,"height":18446744073709551615})",
       "error: invalid args `height` for command `set_size`: value out of range", nullptr},
      {R"([320,60])", "error: invalid args for command `plugin:window|set_size`: expected a JSON object", nullptr},
      {R"({"width":)", "error: invalid args for command `plugin:window|set_size`: not a JSON text", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("ring", "plugin:window|set_size", c.args), c.reply) << c.args;
    // Taking the log also empties it, so each case sees only what its own call did.
    const auto log = app->take_log();
    if (c.log) {
      EXPECT_THAT(log, ElementsAre(c.log)) << c.args;
    } else {
      EXPECT_THAT(log, IsEmpty()) << c.args;
    }
  }
}

TEST_F(PageCalls, EventsOpenerAutostartAndMonitors) {
  EXPECT_EQ(call("main", "plugin:event|emit", R"({"event":"strict-attention","payload":{"a":[1,2]}})"), "null");
  // An event without a payload is allowed and goes out with null.
  EXPECT_EQ(call("main", "plugin:event|emit", R"({"event":"strict-preview-cancelled"})"), "null");
  // An empty name has its own message, separate from the one for characters that are not allowed.
  EXPECT_EQ(call("main", "plugin:event|emit", R"({"event":""})"),
            "error: invalid args `event` for command `emit`: empty event name");
  const auto emitted = app->emitted();
  // The refused empty name left no trace, so only the two accepted events are counted.
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].target, "*");
  EXPECT_EQ(emitted[0].payload, Json::parse(R"({"a":[1,2]})"));
  EXPECT_TRUE(emitted[1].payload.is_null());

  EXPECT_EQ(call("main", "plugin:shell|open", R"({"url":"https://open-meteo.com/"})"), "null");
  app->fail.insert("open_url");
  EXPECT_EQ(call("main", "plugin:shell|open", R"({"url":"https://example.org/"})"), "error: open failed");
  // Opening is still set to fail here, yet the reply is about the argument: the url is read before
  // anything is opened.
  EXPECT_EQ(call("main", "plugin:shell|open", R"({"url":7})"),
            "error: invalid args `url` for command `open`: expected a string");

  EXPECT_EQ(call("main", "plugin:autostart|is_enabled", ""), "false");
  // The state is asked for at each call, so the second reply changes without any restart or new
  // routing.
  app->start_at_login_.enabled = true;
  EXPECT_EQ(call("main", "plugin:autostart|is_enabled", ""), "true");

  // The reply is compared as text, so the order of the keys and the form "1.0" count as well as
  // the values.
  EXPECT_EQ(call("strict", "plugin:window|available_monitors", ""),
            R"([{"name":"screen","position":{"x":0,"y":0},"scaleFactor":1.0,"size":{"height":1080,"width":1920},)"
            R"("workArea":{"position":{"x":0,"y":0},"size":{"height":1040,"width":1920}}}])");

  EXPECT_EQ(call("ring", "plugin:window|start_resize_dragging", R"({"direction":"SouthEast"})"), "null");
  EXPECT_EQ(call("ring", "plugin:window|start_resize_dragging", R"({"direction":"Up"})"),
            "error: invalid args `direction` for command `start_resize_dragging`: unknown direction");
  // "SouthEast" arrives as 5. The unknown "Up" adds no entry, because the direction is checked
  // before the host is called.
  EXPECT_THAT(host.calls, ElementsAre("ring.start_resize_dragging 5"));

  // Granted but not one the pages use: not found.
  EXPECT_EQ(call("main", "plugin:menu|new", "{}"), "error: Command plugin:menu|new not found");
}

TEST_F(PageCalls, PagesCannotSendTheHostsOwnEvents) {
  // "main" is granted the emit command, so these refusals come from the host_only_events list
  // given in SetUp and not from the permission check.
  for (const char* name : {"final-pause-returned", "go-hint-state", "coaching-presented", "prayer-runtime-event"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call("main", "plugin:event|emit", std::string(R"({"event":")") + name + R"(","payload":{"atMs":1}})"),
              std::string("error: event `") + name + "` is sent by the host only");
  }
  EXPECT_THAT(app->emitted(), IsEmpty());
  // Only the exact names are the host's.
  for (const char* name : {"Final-pause-returned", "go-hint-state:x", "prayer-runtime-events"}) {
    // A different capital, an added ending or a plural makes another name: the comparison is exact
    // and minds case, and neither a prefix nor a similar name is held back.
    EXPECT_EQ(call("main", "plugin:event|emit", std::string(R"({"event":")") + name + R"("})"), "null") << name;
  }
  EXPECT_EQ(app->emitted().size(), 3u);
}

TEST_F(PageCalls, EventNamesFollowTheNameRule) {
  // SetUp grants only emit to "main"; without these two the other commands would be refused for
  // permission and the name rule would not be reached.
  granted.push_back("main plugin:event|listen");
  granted.push_back("main plugin:event|unlisten");
  const std::string refused =
      "error: invalid event name: only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed";
  struct Case {
    const char* name;  // as JSON string text
    bool valid;
  };
  const Case cases[] = {
      {R"(strict-attention)", true}, {R"(salvek://window-moved)", true},
      {R"(a_B:9/z)", true},          {R"(has space)", false},
      {R"(<img src=x>)", false},     {R"(nul\u0000inside)", false},
      {R"(tab\tinside)", false},     {R"(caf\u00e9)", false},
      {R"(dot.name)", false},
  };
  for (const auto& c : cases) {
    // The three commands share one rule and one message, so a name that cannot be sent cannot be
    // listened for either.
    for (const char* command : {"plugin:event|emit", "plugin:event|listen", "plugin:event|unlisten"}) {
      SCOPED_TRACE(std::string(command) + " " + c.name);
      EXPECT_EQ(call("main", command, std::string(R"({"event":")") + c.name + R"(","payload":1})"),
                c.valid ? "null" : refused);
    }
  }
  // Only the valid names went out, once each.
  const auto emitted = app->emitted();
  // Three valid names times three commands make nine accepted calls, but only emit sends
  // something, which leaves three events.
  ASSERT_EQ(emitted.size(), 3u);
  EXPECT_EQ(emitted[0].event, "strict-attention");
  EXPECT_EQ(emitted[1].event, "salvek://window-moved");
  EXPECT_EQ(emitted[2].event, "a_B:9/z");

  // The services refuse such a name from the host side too.
  EXPECT_EQ(app->emit_to_all("has space", nullptr).error(), refused.substr(7));
  // The call helper puts "error: " before an error, seven characters that the services' own errors
  // do not have; substr(7) takes them off the expected text.
  EXPECT_EQ(app->emit_to_window("main", "<b>", nullptr).error(), refused.substr(7));
  // The length 3 keeps the NUL and the "b" after it; without it the name would be a valid "a".
  EXPECT_EQ(app->emit_json_text_to_all(std::string("a\0b", 3), "1").error(), refused.substr(7));
  EXPECT_EQ(app->emitted().size(), 3u);
}

TEST_F(PageCalls, DeeplyNestedArgumentsAreRefusedBeforeAnyWork) {
  // 0.2 MB: a hundred thousand arrays inside each other, as an event payload and as plain arguments.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The brackets are balanced, so only the depth is at fault, and the reply is the same as for
  // broken JSON.
  EXPECT_EQ(call("main", "plugin:event|emit", R"({"event":"strict-attention","payload":)" + deep + "}"),
            "error: invalid args for command `plugin:event|emit`: not a JSON text");
  // A plain array such as [320,60] gets "expected a JSON object"; this one is refused earlier,
  // while being parsed.
  EXPECT_EQ(call("ring", "plugin:window|set_size", deep),
            "error: invalid args for command `plugin:window|set_size`: not a JSON text");
  EXPECT_THAT(app->emitted(), IsEmpty());
  EXPECT_THAT(app->log(), IsEmpty());
  // A payload nested as deep as the limit still goes out.
  const std::string limit = std::string(255, '[') + std::string(255, ']');
  // The payload sits inside the argument object, so 255 arrays make 256 levels in all.
  EXPECT_EQ(call("main", "plugin:event|emit", R"({"event":"strict-attention","payload":)" + limit + "}"), "null");
  EXPECT_EQ(app->emitted().size(), 1u);
}

}  // namespace
}  // namespace salvek::shell
