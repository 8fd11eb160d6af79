/*
 * Hands the command line to runVelkora and returns its exit code.
 */
#include "program.h"

int main(int argc, char **argv)
{
    return runVelkora(argc, argv);
}
