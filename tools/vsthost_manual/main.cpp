// vsthost_manual: writes the manual page vsthost(1) from the host's command
// line and the hand-written template.
//   vsthost_manual TEMPLATE OUTPUT VERSION DATE
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "manual_page.h"
#include "tools/vsthost/command_line.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: vsthost_manual TEMPLATE OUTPUT VERSION DATE\n", stderr);
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::ostringstream text;
        text << in.rdbuf();
        const CommandLine line;
        const std::string page = manualPage(line.app, text.str(), argv[3], argv[4]);
        std::ofstream out(argv[2], std::ios::binary);
        if (!(out << page)) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vsthost_manual: %s\n", e.what());
        return 1;
    }
    return 0;
}
