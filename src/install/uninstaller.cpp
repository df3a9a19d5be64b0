/*
 * Runs the old uninstaller as a child on a worker thread and turns its Progress, Error, State and
 * Encode lines into removal events. Start builds the command line. Run checks that the uninstaller
 * file exists, raises progress 0 and hands the output to RunStatusChild, whose decoded chunks go
 * through Parse. Parse also sets m_CodePage from Encode=, which the child loop reads back for
 * later output. Run raises success after a normal exit only when no final line has been seen.
 */
#include "install/uninstaller.h"

#include "app/debug_log.h"
#include "app/number_text.h"
#include "app/text_conversion.h"
#include "install/account_probes.h"
#include "install/child_output_loop.h"
#include "install/status_lines.h"
#include "platform/file_system.h"

namespace {

// Indices into kKeys, so both must keep the same order: MatchStatusKey's result selects the switch
// case.
enum Key { kProgress, kError, kState, kEncode };
constexpr std::string_view kKeys[] = {"Progress=", "Error=", "State=", "Encode="};

constexpr const char* kMissingUninstallerText = "可执行卸载文件不存在";
constexpr const char* kRemovalFailedText = "安装包卸载失败";

// True only for an existing path that is not a folder; an empty path counts as no file.
bool IsFile(const std::string& path) {
    return !path.empty() && platform::PathExists(path) && !platform::IsDirectory(path);
}

}  // namespace

CUninstaller::CUninstaller(EventCallback callback, std::string uninstallerPath,
                           std::string oldInstallDir)
    : m_Callback(std::move(callback)),
      m_UninstallerPath(std::move(uninstallerPath)),
      m_OldInstallDir(std::move(oldInstallDir)),
      m_LingerLimit(kDefaultLingerLimit) {}

CUninstaller::~CUninstaller() {
    m_Thread.reset();
}

// Events are dropped when no callback was given.
void CUninstaller::Raise(int32_t code, double value, std::string_view text) {
    if (m_Callback) m_Callback(code, value, text);
}

std::string CUninstaller::BuildCommandLine() const {
    std::string consoleUser;
    const bool adminAccount =
        Utils::GetConsoleUserName(consoleUser) && Utils::IsAdminAccount(consoleUser);
    // Built whole, however long the paths make it. "_?=" comes last, so the
    // folder may hold blanks.
    return m_UninstallerPath + " /S -adminact=" + (adminAccount ? "true" : "false") +
           " -authorizationact=" + (Utils::IsTokenAdmin() ? "true" : "false") +
           " -console=show _?=" + m_OldInstallDir;
}

void CUninstaller::Start() {
    m_Thread.reset();
    m_CommandLine = BuildCommandLine();
    m_Thread = std::make_unique<Utils::Thread>("UnInstaller", [this] { Run(); });
    m_Thread->Resume();
}

int CUninstaller::Run() {
    if (!IsFile(m_UninstallerPath)) {
        Raise(UNIST_CODE_FAIL, 1, kMissingUninstallerText);
        return 0;
    }
    Raise(UNIST_CODE_PROGRESS, 0);
    DEBUG_LOG("%s", m_CommandLine.c_str());

    bool successPending = true;
    // Started by its path: a temporary folder with blanks stays one program.
    const auto exit = RunStatusChild(
        m_UninstallerPath, m_CommandLine.substr(m_UninstallerPath.size()),
        [this] { return static_cast<unsigned>(m_CodePage); },
        [&](std::string_view text) {
            // Any final line clears successPending, and from then on the lambda returns true.
            if (Parse(text) != 0) successPending = false;
            return !successPending;
        },
        m_LingerLimit);
    // Without an exit status, failure is raised with value 2.
    if (!exit) {
        Raise(UNIST_CODE_FAIL, 2);
        return 0;
    }

    // Only when no final line came: a signal is reported as a failure naming it, and a normal exit
    // counts as success whatever its exit code.
    if (successPending) {
        if (exit->signalled) {
            const std::string signal = platform::SignalName(exit->code);
            DEBUG_LOG("uninstaller killed by %s", signal.c_str());
            Raise(UNIST_CODE_FAIL, 2, "卸载程序异常终止（" + signal + "）");
        } else {
            Raise(UNIST_CODE_SUCCESS, 1);
        }
    }
    return 0;
}

int CUninstaller::Parse(std::string_view text) {
    int result = 0;
    // Lines without a known key are skipped. With several final lines in one chunk the last one
    // decides, e.g. Error= then State=Success returns 1.
    for (std::string_view line : SplitStatusLines(text)) {
        const int key = MatchStatusKey(line, kKeys);
        if (key < 0) continue;
        const std::string value = StatusValue(line, kKeys[key]);
        switch (key) {
            case kProgress:
                // A value that does not start with a number gives progress 0.
                Raise(UNIST_CODE_PROGRESS, ReadLeadingDouble(value).value_or(0.0));
                break;
            case kError:
                Raise(UNIST_CODE_ERROR, 0, value);
                result = 1000;
                break;
            case kState: {
                // State values other than Success and Fail raise nothing and leave result
                // unchanged.
                const std::string state = Trim(value);
                if (state == "Success") {
                    Raise(UNIST_CODE_SUCCESS, 0);
                    result = 1;
                } else if (state == "Fail") {
                    Raise(UNIST_CODE_ERROR, 0, kRemovalFailedText);
                    result = 1000;
                }
                break;
            }
            case kEncode:
                // Only UTF8 selects 65001 (UTF-8); any other value resets to 0, the system's
                // narrow encoding.
                m_CodePage = Trim(value) == "UTF8" ? 65001 : 0;
                break;
        }
    }
    return result;
}
