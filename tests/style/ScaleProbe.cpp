// Runs the start-up sequence on whatever display the environment names and prints what the
// styles made of it. The Xvfb scale tests start it once per screen configuration, because
// the automatic scale's DPI cap lives for the whole process.

#include "StartUpSequence.h"

#include <cstdio>

int main()
{
    StartUpSequence sequence;
    sequence.run();
    std::printf("scale=%g font=%d styleChanged=%d styleScaleChanged=%d\n",
                Kesto::Style::currentStyleScale(), QApplication::font().pixelSize(),
                sequence.styleChanged, sequence.styleScaleChanged);
    std::fflush(stdout);
    delete sequence.application;
    return 0;
}
