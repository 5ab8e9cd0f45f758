// A program for the tests of spawn and the shell to start: prints its
// arguments, one a line, and exits with the code its first argument gives.
//
//   childprog CODE [ARGUMENT ...]   prints "childprog: N arguments" and
//                                   "[ARGUMENT]" lines, exits with CODE
//   childprog sleep SECONDS         waits, shows nothing, exits with 0
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
        return 0;
    }
    std::printf("childprog: %d arguments\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        std::printf("[%s]\n", argv[i]);
    std::fflush(stdout);
    return argc > 1 ? std::atoi(argv[1]) : 0;
}
