#pragma once

#include <optional>
#include <string>

#include "install/anonymous_pipe.h"
#include "platform/process.h"

// A hidden child process whose standard input, output and error are
// anonymous pipes. The owner reads standard output in chunks (standard error
// is drained on the way, so a child that writes much there never blocks),
// watches for the end and closes everything. One thread uses an object.
class ChildProcess {
public:
    // The most bytes one chunk of standard output holds.
    static constexpr size_t kChunkSize = 1024;

    enum class Output {
        Chunk,  // a chunk of standard output arrived
        Idle,   // nothing arrived within the time
        Ended,  // standard output has no writer left
    };

    // Makes the error, output and input pipes; throws Utils::Exception when one
    // cannot be made.
    ChildProcess();
    // Closes what is open and reaps the child, waiting for it when it runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts a command text: the first token names the program, the rest
    // becomes its arguments as ChildArguments reads them. Throws
    // Utils::Exception when it cannot start.
    void Start(const std::string& commandLine);

    // Starts the program at a path with the arguments of a command text that
    // follows it (read by ChildArguments). The path is used as it is, blanks
    // and all, so it is never split apart.
    void Start(const std::string& program, const std::string& arguments);

    // Waits at most timeoutMs (0: only looks) for standard output and takes at
    // most kChunkSize bytes of it into chunk. Whatever standard error holds
    // meanwhile is read and dropped. Where the child's end can be waited for
    // (SeesEndWhileWaiting), the wait also ends when the child does.
    Output ReadOutput(std::string& chunk, int timeoutMs);
    bool SeesEndWhileWaiting() const { return m_ExitHandle != platform::kNoPipeHandle; }

    // How the child ended; nullopt while it runs. An ended child stays
    // unreaped until Wait, so its process group can still be signalled.
    std::optional<platform::ProcessExit> ExitStatus();

    // Waits without time limit for the child to end, and reaps it.
    platform::ProcessExit Wait();

    // Ends the child and everything in its process group (what it started
    // and did not move elsewhere). Does nothing once the child is reaped.
    void EndGroup(platform::GroupEnd how);

    // Closes the parent's ends of the three pipes. The child's standard input
    // sees its end only now.
    void Close();

    platform::ProcessId Id() const { return m_ProcessId; }
    const std::string& CommandLine() const { return m_CommandLine; }

    AnonymousPipe m_ErrorPipe;
    AnonymousPipe m_OutputPipe;
    AnonymousPipe m_InputPipe;

private:
    void Spawn(std::vector<std::string> argv);
    void DrainError();

    std::string m_CommandLine;
    platform::ProcessId m_ProcessId = 0;
    std::optional<platform::ProcessExit> m_Exit;
    bool m_Reaped = false;
    platform::PipeHandle m_ExitHandle = platform::kNoPipeHandle;
};
