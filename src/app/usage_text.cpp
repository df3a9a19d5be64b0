/*
 * Recognises a request for help among the program's arguments, and builds the help text printed
 * for it.
 */
#include "app/usage_text.h"

bool AsksForHelp(const std::vector<std::string>& arguments) {
    // The loop starts at 1 because the first argument is the program itself. Only exact matches
    // count, so "-help=true" or "-HELP" do not.
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "-help" || arguments[i] == "--help" || arguments[i] == "-h")
            return true;
    }
    return false;
}

std::string UsageText(std::string_view program) {
    // The program name is put in as given, so a full path shows in full.
    std::string text = "Usage: " + std::string(program) + " [-option=value ...]\n";
    // This raw string is printed exactly as written. Its leading newline gives a blank line after
    // the usage line, and the backslash and slash in the option list are plain characters.
    // Defaults named here, such as 0.7 for -downloadscale, repeat values set in the configuration
    // code, so they must change together. Non-ASCII text is stored in the source file's encoding.
    text += R"(
Installs Vantyx音频剪辑软件: downloads its setup package, checks it, runs it
silently and follows it to the end. Without -silent=true the installer window
opens (a display is needed).

Options (defaults, then TarvoInstallerConfig.ini beside the program, then the
command line; a boolean is true only for the exact text "true"):
  -silent=true            install without a window: the quick install, with
                          progress on standard output and reasons on standard error
  -installdir=DIR         the folder to install into (-silent=true); default: the
                          recorded installation's folder, else the per-account one
  -printconfig=true       print the effective configuration and exit
  -downloadurl=URL        where the setup package is downloaded from
  -downloadtype=N         1 one stream (default), 2 system HTTP, 3 segmented
  -downloadscale=X        the download's share of the progress bar (0.7)
  -ischecknet=true        refuse to install without internet
  -isenableappsensors=B   \
  -dlappnamesuffix=TEXT    > recorded in the configuration; nothing here uses them
  -dlappversion=TEXT      /
  -instcmd=TEXT           extra switches for the setup package
  -language=N             the window's language (0 en-US ... 13 it-IT); with
                          -silent=true, the language handed to the package
  -insnew=true            update mode: wait for a running product, then replace it
  -help, --help, -h       print this text and exit

Exit codes:
  0    installed (or the window was closed)
  1    the setup package failed or could not be started; no display for the window
  2    the download failed or the package was refused
  3    a check refused: product or uninstaller running, invalid folder, less
       than 1 GiB free, no internet when checked
  4    the old version could not be removed
  255  another copy of the installer is running

Log: set TARVO_DEBUG_OUTPUT=stderr, or to a file path, to see the debug log.
)";
    return text;
}
