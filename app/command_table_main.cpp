// command-table: writes the application's command table as JSON to the file named on
// its command line (the build's command-table.json). It opens nothing but that file.

#include "app/command_table.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: command-table FILE\n", stderr);
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << tarvelo::command_table_json();
    file.close();
    if (!file) {
        std::fprintf(stderr, "command-table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
