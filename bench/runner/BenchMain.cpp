#include "bench/runner/BenchRunner.h"

// The main of every benchmark program that needs no set-up of its own.
int main(int argc, char** argv)
{
    return Kesto::Bench::runBenchmarks(argc, argv);
}
