// The reference of the start-up and memory benchmarks: a program that does
// nothing, linked with the same libraries as Wren. With "--hold" it stays
// until its standard input closes, so that its resident size can be read.
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--hold") == 0) {
        char byte;
        while (read(0, &byte, 1) > 0) {}
    }
    return 0;
}
