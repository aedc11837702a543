/* The bench's timer: runs one or more commands many times, round-robin, and
 * prints one line per run:
 *
 *     <command index> <wall us> <first output us> <peak RSS kB> <status>
 *
 * usage: measure [-n runs] [-w warmups] [-o] -- cmd0 args... [--- cmd1 args...]...
 *
 * Wall time runs from just before fork to the return of wait4. With -o the
 * child's stdout is a pipe and the time of its first byte is recorded (-1
 * when it wrote nothing); without it stdout goes to /dev/null. stdin comes
 * from /dev/null and stderr goes there. The peak RSS is the child's
 * ru_maxrss. Rounds alternate their order (0 1 2, then 2 1 0, ...) so
 * that drift over the run falls on every command alike. Warm-up rounds are run first and not printed. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define MAX_COMMANDS 16

static long long NowMicros(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static void RunOnce(char** argv, int captureOutput, long long* wall, long long* first,
                    long* rss, int* status) {
    int fds[2] = {-1, -1};
    if (captureOutput && pipe2(fds, O_CLOEXEC) != 0) {
        perror("measure: pipe");
        exit(2);
    }
    long long start = NowMicros();
    pid_t pid = fork();
    if (pid < 0) {
        perror("measure: fork");
        exit(2);
    }
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(captureOutput ? fds[1] : null, 1);
        dup2(null, 2);
        execv(argv[0], argv);
        _exit(127);
    }
    *first = -1;
    if (captureOutput) {
        close(fds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (*first < 0) *first = NowMicros() - start;
        }
        close(fds[0]);
    }
    int raw = 0;
    struct rusage usage;
    while (wait4(pid, &raw, 0, &usage) < 0) {
        if (errno != EINTR) {
            perror("measure: wait4");
            exit(2);
        }
    }
    *wall = NowMicros() - start;
    *rss = usage.ru_maxrss;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

int main(int argc, char** argv) {
    int runs = 30, warmups = 2, captureOutput = 0;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; i++) {
        if (strcmp(argv[i], "-n") == 0 && i + 1 < argc) runs = atoi(argv[++i]);
        else if (strcmp(argv[i], "-w") == 0 && i + 1 < argc) warmups = atoi(argv[++i]);
        else if (strcmp(argv[i], "-o") == 0) captureOutput = 1;
        else {
            fprintf(stderr, "measure: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (i >= argc - 1) {
        fprintf(stderr, "usage: measure [-n runs] [-w warmups] [-o] -- cmd... [--- cmd...]\n");
        return 2;
    }
    char** commands[MAX_COMMANDS];
    int count = 0;
    commands[count++] = &argv[i + 1];
    for (int k = i + 1; k < argc; k++) {
        if (strcmp(argv[k], "---") == 0) {
            argv[k] = NULL;
            if (count == MAX_COMMANDS || k + 1 >= argc) {
                fprintf(stderr, "measure: bad command list\n");
                return 2;
            }
            commands[count++] = &argv[k + 1];
        }
    }
    for (int round = -warmups; round < runs; round++) {
        for (int j = 0; j < count; j++) {
            int c = (round & 1) ? count - 1 - j : j;
            long long wall, first;
            long rss;
            int status;
            RunOnce(commands[c], captureOutput, &wall, &first, &rss, &status);
            if (round >= 0) printf("%d %lld %lld %ld %d\n", c, wall, first, rss, status);
        }
    }
    return 0;
}
