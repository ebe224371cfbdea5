// The image-pipeline example host: see app/DemoApplication.h and docs/guide.md.
#include "app/DemoApplication.h"
#include "app/InterruptWatcher.h"

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread blocks Ctrl-C and SIGTERM and the watcher
    // receives them.
    ImagePipeline::InterruptWatcher::blockInterrupts();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ImagePipeline::DemoApplication application(std::cout, std::cerr);
    application.setTerminal(::isatty(STDOUT_FILENO) == 1);
    const int status = application.run(arguments);
    // A signal that came when no watcher was there (after the runs, or before them) ends the
    // program as cancelled too.
    const int late = ImagePipeline::InterruptWatcher::pendingSignal();
    return late != 0 ? 128 + late : status;
}
