// Must not compile against the installed headers: a host cannot start one controller's frame on
// another controller's scheduler state (which would bind that state to the wrong graph for good).
#include <oskan/data_flow/DataFlow.h>

void bindFramesElsewhere(Oskan::DataFlow::Controller& a, Oskan::DataFlow::Controller& b)
{
    a.getImpl()->startFrame(b);
}
