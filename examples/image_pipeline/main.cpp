// The image-pipeline example host: see app/DemoApplication.h and docs/guide.md.
#include "app/DemoApplication.h"
#include "app/InterruptWatcher.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before any thread starts, so that every thread blocks Ctrl-C and the watcher receives it.
    ImagePipeline::InterruptWatcher::blockInterrupts();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return ImagePipeline::DemoApplication(std::cout, std::cerr).run(arguments);
}
