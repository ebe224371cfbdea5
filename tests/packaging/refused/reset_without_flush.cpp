// Must not compile against the installed headers: a host cannot reset a controller's cancelled
// group without the flush that wait() makes first.
#include <oskan/data_flow/DataFlow.h>

void resetWithoutFlush(Oskan::DataFlow::Controller& controller)
{
    controller.cancelProcess();
    controller.getImpl()->resetCancellation(controller.getImpl()->settledCancellations());
}
