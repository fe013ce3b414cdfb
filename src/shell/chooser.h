// The words of the file chooser a page's file field opens, in the pages' language: the toolkit's own
// are English wherever its translations are not installed.
#pragma once

#include <string>

namespace salvek::shell {

struct ChooserTexts {
  std::string open_title;    // the window's title when a file is opened
  std::string folder_title;  // ... when a folder is chosen
  std::string save_title;    // ... when a file is saved
  std::string look_in;       // the label of the folder box
  std::string file_name;     // the label of the name box
  std::string file_type;     // the label of the type box
  std::string open;          // the button that takes the choice (open)
  std::string choose;        // ... (folder)
  std::string save;          // ... (save)
  std::string cancel;
  std::string back;  // the tool buttons' tips
  std::string forward;
  std::string parent;
  std::string new_folder;
  std::string accepted_files;  // the name of the field's own types, before their patterns
  std::string all_files;       // the name of every file, before "(*)"
};

}  // namespace salvek::shell
