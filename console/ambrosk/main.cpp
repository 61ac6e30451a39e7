/*
 * Hands the arguments to RunAmbrosk and returns its result as the exit status.
 */
#include "Ambrosk.h"

int main(int argc, char **argv) { return vrdn::ambrosk::RunAmbrosk(argc, argv); }
