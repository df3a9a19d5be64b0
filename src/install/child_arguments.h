#pragma once

#include <string>
#include <string_view>
#include <vector>

// The arguments a package or an uninstaller gets from the text that follows
// its program on the command line. The text is split by the Windows rules,
// except that the last "/D=" or "_?=" switch (one that starts an argument,
// outside quotes) takes the rest of the text as it is, blanks and quotes
// included, as one argument: that is how these programs read the folder
// they are sent to.
std::vector<std::string> ChildArguments(std::string_view text);
