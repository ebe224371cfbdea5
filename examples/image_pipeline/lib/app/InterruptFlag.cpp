#include "app/InterruptFlag.h"

namespace ImagePipeline {

volatile std::sig_atomic_t InterruptFlag::raised_ = 0;

// [guide:signal]
InterruptFlag::InterruptFlag()
{
    raised_ = 0;
    struct sigaction action = {};
    action.sa_handler = &InterruptFlag::handle;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
}

InterruptFlag::~InterruptFlag()
{
    sigaction(SIGINT, &previous_, nullptr);
}

void InterruptFlag::handle(int)
{
    raised_ = 1; // all that is safe in a signal handler
}
// [guide:end]

} // namespace ImagePipeline
