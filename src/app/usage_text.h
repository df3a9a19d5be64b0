#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether the command line asks for help: "-help", "--help" or "-h".
bool AsksForHelp(const std::vector<std::string>& arguments);

// What -help prints: the options, the exit codes and where the log goes.
std::string UsageText(std::string_view program);
