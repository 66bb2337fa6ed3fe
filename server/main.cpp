/*
 * Runs the server through serverMain, whose result becomes the exit code.
 */
#include "server/servermain.h"

int main(int argc, char **argv)
{
    return Kesto::serverMain(argc, argv);
}
