#pragma once
#include <string>

// Linux programs run from inside the Wine test process: xdotool for real keys and the mouse,
// ImageMagick's import for screenshots.
namespace unixcommand {

// Runs the shell script (no double quotes in it) and waits until it has ended.
void Run(const std::string& script);
// Runs the script as Run does and gives what it wrote to its standard output.
std::string Output(const std::string& script);

// The Linux path of a Windows path, and the other way round.
std::string UnixPathOf(const std::string& windowsPath);
std::wstring WindowsPathOf(const std::string& unixPath);

// A Linux path quoted for the shell.
std::string Quoted(const std::string& path);

}  // namespace unixcommand
