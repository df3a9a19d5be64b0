#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "install/child_process.h"

// How long a package or an uninstaller may go on running after it has
// reported its final status line before it is made to end.
inline constexpr std::chrono::milliseconds kDefaultLingerLimit = std::chrono::seconds(10);

// Follows a started child to its end: hands every chunk of its standard
// output to onChunk, keeps its standard error drained, and once the child has
// ended takes what it left in the pipe. Returns how the child ended, after
// waiting for it. Output a grandchild keeps writing after the child's end is
// not waited for.
platform::ProcessExit FollowChildOutput(ChildProcess& child,
                                        const std::function<void(std::string_view)>& onChunk);

// Follows a started child that reports through status lines, to its end.
// onText gets decoded text (StatusLineReader): the lines each read completes,
// or an unfinished line when the child has fallen quiet. It is asked for the
// code page before each decoding and returns true once it has seen a final
// line. From then on the child has lingerLimit to end; after that it and its
// process group are asked to end (SIGTERM) and, should that not do, killed.
// A child that dies by a signal takes the rest of its process group with it;
// one that exits normally leaves what it started alone. Returns how the
// child ended, after reaping it.
platform::ProcessExit FollowChildStatus(ChildProcess& child,
                                        const std::function<unsigned()>& codePage,
                                        const std::function<bool(std::string_view)>& onText,
                                        std::chrono::milliseconds lingerLimit);

// Starts a program by its path with the rest of its command line, follows it
// as FollowChildStatus does, then closes it. nullopt when a pipe or the
// process could not be created.
std::optional<platform::ProcessExit> RunStatusChild(
    const std::string& program, const std::string& arguments,
    const std::function<unsigned()>& codePage, const std::function<bool(std::string_view)>& onText,
    std::chrono::milliseconds lingerLimit);
