#pragma once
// Everything Halvex offers other modules carries this mark; the rest stays hidden.
#define HALVEX_API __attribute__((visibility("default")))
