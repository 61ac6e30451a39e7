#include "Fexmo.h"
#include "WideText.h"

#include <clocale>
#include <cstdio>

int main(int argc, char **argv) {
    // Names are decoded the way the user's locale encodes them.
    std::setlocale(LC_CTYPE, "");
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(vrdn::fexmo::Widen(argv[i]));
    }
    return vrdn::fexmo::RunFexmo(args, stdout, stderr);
}
