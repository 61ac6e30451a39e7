// The two exported run-setting bytes of the compiler.
#include "sorvind_sysparm.h"

extern "C" {
SORVIND_API unsigned char Sorvind_suppress_errors = 0;
SORVIND_API unsigned char Sorvind_suppress_warnings = 0;
}
