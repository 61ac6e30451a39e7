#pragma once

// Everything Ostrel offers other modules carries this mark; the rest stays hidden.
#define OSTREL_API __attribute__((visibility("default")))
