/*
 * Copies the chooser's words one field at a time from the host's text table into the shell's
 * record, so a new label needs its own line here to be carried over.
 */
#include "frame/chooser.h"

#include "commands/host_texts.h"

namespace salvek::frame {

shell::ChooserTexts chooser_texts() {
  const auto& w = texts::kChooser;
  shell::ChooserTexts t;
  t.open_title = w.open_title;
  t.folder_title = w.folder_title;
  t.save_title = w.save_title;
  t.look_in = w.look_in;
  t.file_name = w.file_name;
  t.file_type = w.file_type;
  t.open = w.open;
  t.choose = w.choose;
  t.save = w.save;
  t.cancel = w.cancel;
  t.back = w.back;
  t.forward = w.forward;
  t.parent = w.parent;
  t.new_folder = w.new_folder;
  t.accepted_files = w.accepted_files;
  t.all_files = w.all_files;
  return t;
}

}  // namespace salvek::frame
