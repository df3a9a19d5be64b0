/*
 * Runs one child process with its three standard streams on anonymous pipes and tracks its end.
 * Start turns a command text into an argument list, and Spawn hands the child its pipe ends and
 * then closes the parent's copies of them. ReadOutput waits on standard output, standard error and
 * any exit handle, dropping error text and recording the end through ExitStatus. Once Wait has
 * reaped the child, EndGroup does nothing.
 */
#include "install/child_process.h"

#include <algorithm>

#include "app/debug_log.h"
#include "install/child_arguments.h"
#include "install/utils_exception.h"

namespace {
// How much of standard error one look reads and drops at most.
constexpr size_t kErrorDrainSize = 64 * 1024;
}  // namespace

ChildProcess::ChildProcess() = default;

// Close comes first, so that a child still waiting for input sees its end before Wait blocks on
// it.
ChildProcess::~ChildProcess() {
    Close();
    Wait();
}

void ChildProcess::Start(const std::string& commandLine) {
    m_CommandLine = commandLine;
    // The program: quoted up to the next quote, or up to the next blank.
    size_t end = 0;
    std::string program;
    // Quoted: "C:\a b\x.exe" /S gives the program C:\a b\x.exe and the rest " /S". With no closing
    // quote, everything after the opening quote is the program and nothing is left.
    if (!commandLine.empty() && commandLine.front() == '"') {
        end = commandLine.find('"', 1);
        program = commandLine.substr(1, end == std::string::npos ? end : end - 1);
        end = end == std::string::npos ? commandLine.size() : end + 1;
    } else {
        // find_first_of gives npos when there is no blank, so min makes the whole text the
        // program; x.exe /S splits at 5 into x.exe and " /S".
        end = std::min(commandLine.find_first_of(" \t"), commandLine.size());
        program = commandLine.substr(0, end);
    }
    std::vector<std::string> argv = ChildArguments(std::string_view(commandLine).substr(end));
    argv.insert(argv.begin(), program);
    Spawn(std::move(argv));
}

void ChildProcess::Start(const std::string& program, const std::string& arguments) {
    m_CommandLine = program + arguments;
    std::vector<std::string> argv = ChildArguments(arguments);
    argv.insert(argv.begin(), program);
    Spawn(std::move(argv));
}

void ChildProcess::Spawn(std::vector<std::string> argv) {
    // A nonzero id marks a started object, so a second Start throws instead of spawning again.
    if (m_ProcessId != 0) throw Utils::Exception("already started");
    platform::ChildStdio stdio;
    stdio.input = m_InputPipe.m_Read;
    stdio.output = m_OutputPipe.m_Write;
    stdio.error = m_ErrorPipe.m_Write;
    std::string reason;
    m_ProcessId = platform::SpawnProcess(argv, stdio, &reason);
    if (m_ProcessId == 0) {
        DEBUG_LOG("cannot start %s: %s", argv.empty() ? "" : argv.front().c_str(), reason.c_str());
        throw Utils::Exception();
    }
    m_ExitHandle = platform::OpenProcessExitHandle(m_ProcessId);
    // Only the child holds these now, so our reads see the end of its output
    // once it and everything it started have gone.
    m_OutputPipe.CloseWrite();
    m_ErrorPipe.CloseWrite();
    m_InputPipe.CloseRead();
}

// Reads 4096-byte pieces only while error text is ready at once (a zero-time wait), up to 64 KiB
// per call, so that a flooding child cannot keep the caller from standard output. End of stream or
// a failed read closes the read end, and later waits leave it out.
void ChildProcess::DrainError() {
    char buffer[4096];
    size_t drained = 0;
    while (drained < kErrorDrainSize) {
        const platform::PipeHandle handle = m_ErrorPipe.m_Read;
        if (handle == platform::kNoPipeHandle || platform::WaitForPipes(&handle, 1, 0) == 0) {
            return;
        }
        const long got = platform::ReadPipe(handle, buffer, sizeof buffer);
        if (got <= 0) {
            m_ErrorPipe.CloseRead();
            return;
        }
        drained += static_cast<size_t>(got);
    }
}

ChildProcess::Output ChildProcess::ReadOutput(std::string& chunk, int timeoutMs) {
    chunk.clear();
    // Once the end is known, the handle that tells of it would always be ready.
    const platform::PipeHandle ended = m_Exit ? platform::kNoPipeHandle : m_ExitHandle;
    const platform::PipeHandle handles[3] = {m_OutputPipe.m_Read, m_ErrorPipe.m_Read, ended};
    // With both pipes closed only the end is left to wait for; the result is Ended whether or not
    // the end came within the time.
    if (handles[0] == platform::kNoPipeHandle && handles[1] == platform::kNoPipeHandle) {
        if (platform::WaitForPipes(&ended, 1, timeoutMs) != 0) ExitStatus();
        return Output::Ended;
    }
    // The result is a bit mask in the order of the handles: 1 for output, 2 for error, 4 for the
    // end.
    const unsigned ready = platform::WaitForPipes(handles, 3, timeoutMs);
    if ((ready & 4u) != 0) ExitStatus();
    if ((ready & 2u) != 0) DrainError();
    if (handles[0] == platform::kNoPipeHandle) return Output::Ended;
    if ((ready & 1u) == 0) return Output::Idle;

    chunk.resize(kChunkSize);
    const long got = platform::ReadPipe(handles[0], chunk.data(), chunk.size());
    // End of stream or a failed read: the closed handle makes every later call return Ended.
    if (got <= 0) {
        chunk.clear();
        m_OutputPipe.CloseRead();
        return Output::Ended;
    }
    chunk.resize(static_cast<size_t>(got));
    return Output::Chunk;
}

std::optional<platform::ProcessExit> ChildProcess::ExitStatus() {
    if (!m_Exit && m_ProcessId != 0) m_Exit = platform::PollProcessExit(m_ProcessId);
    return m_Exit;
}

platform::ProcessExit ChildProcess::Wait() {
    if (m_ProcessId != 0 && !m_Reaped) {
        const platform::ProcessExit exit = platform::WaitProcessExit(m_ProcessId);
        m_Reaped = true;
        if (!m_Exit) m_Exit = exit;
        platform::ClosePipe(m_ExitHandle);
    }
    return m_Exit.value_or(platform::ProcessExit{});
}

void ChildProcess::EndGroup(platform::GroupEnd how) {
    // Once reaped, the id may name a stranger's group.
    if (m_ProcessId != 0 && !m_Reaped) platform::EndProcessGroup(m_ProcessId, how);
}

void ChildProcess::Close() {
    m_InputPipe.CloseWrite();
    m_InputPipe.CloseRead();
    m_OutputPipe.CloseWrite();
    m_OutputPipe.CloseRead();
    m_ErrorPipe.CloseWrite();
    m_ErrorPipe.CloseRead();
}
