/*
 * Draws a DOT file by running the external dot program as a child process. The picture goes to a
 * temporary file beside the target and is renamed only after dot has succeeded and the target has
 * proved replaceable. Failures come back as text, and the temporary file is removed on each
 * failure after dot was started.
 */
#include "app/GraphvizRenderer.h"

#include "io/BinaryFile.h"
#include "io/ImageFileError.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ImagePipeline {

namespace {

// The child starts with no signal blocked (the program blocks Ctrl-C and SIGTERM for its
// watcher), so that Ctrl-C in the terminal ends dot too.
int runAndWait(const char* const* argv)
{
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    sigset_t none;
    sigemptyset(&none);
    // Without this the child would inherit the caller's blocked signals.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], nullptr, &attributes, const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return -1;
    int status = 0;
    // A wait broken off by a signal is repeated; any other error gives up.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // Dot's own exit code, or -1 when a signal ended it; -1 also stands for a child that could not
    // be started or waited for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool GraphvizRenderer::available()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    // Empty entries are skipped, so "/usr/bin::/bin" tries two folders. An unset PATH is read as
    // empty and finds nothing.
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/dot").c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string GraphvizRenderer::render(const std::string& dotPath, const std::string& pngPath)
{
    // The process id keeps two programs drawing the same picture apart. The same folder lets the
    // rename stay within one file system.
    const std::string temporary = pngPath + ".tmp" + std::to_string(::getpid());
    struct stat existing = {};
    if (::lstat(temporary.c_str(), &existing) == 0) // dot would write through a link, or into what is there
        return "something is in the way at " + temporary;
    const char* const argv[] = {"dot", "-Tpng", dotPath.c_str(), "-o", temporary.c_str(), nullptr};
    const int status = runAndWait(argv);
    if (status != 0)
    {
        std::remove(temporary.c_str());
        return "dot failed (status " + std::to_string(status) + ")";
    }
    try
    {
        // Asked just before the rename, which would itself replace whatever file has that name.
        BinaryFile::requireReplaceable(pngPath);
    }
    catch (const ImageFileError& error)
    {
        std::remove(temporary.c_str());
        return error.problem();
    }
    if (std::rename(temporary.c_str(), pngPath.c_str()) != 0)
    {
        // Copied before the removal, which may change errno.
        const std::string problem = std::strerror(errno);
        std::remove(temporary.c_str());
        return "cannot rename " + temporary + ": " + problem;
    }
    return "";
}

} // namespace ImagePipeline
