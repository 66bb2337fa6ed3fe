# Third-party packages, all from Debian (scripts/deps.sh installs them).

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Svg Concurrent)
find_package(Boost 1.74 REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

include(GoogleTest)
