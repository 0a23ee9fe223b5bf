// peak_memory REPORT PROGRAM [ARGUMENT...]: runs the program and writes its
// peak resident memory in KiB to REPORT; exits with the program's status.
// A child forked straight from a large test process would be reported with
// that process's memory; started from this small one, the figure is the
// program's own.
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 125;
    pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return 125;
    FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr) return 125;
    std::fprintf(report, "%ld\n", usage.ru_maxrss);
    std::fclose(report);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
