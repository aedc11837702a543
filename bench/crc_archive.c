/* The stand-in of part 7 for a content check of a class-data archive by
 * the launcher: zlib's crc32 (the zlib the launcher links) of the whole
 * file, read with read() in blocks of 1 MiB.
 *
 * usage: crc_archive runs file
 *
 * Prints one line per run:
 *
 *     <cold us> <resident % before the cold read> <warm us> <crc>
 *
 * cold: the file's pages are dropped from the page cache first
 * (posix_fadvise POSIX_FADV_DONTNEED; mincore says how many stayed), so
 * that the read comes from the disk; warm: the same read again at once,
 * every page in memory. Each time covers open, the reads, the crc and
 * close. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

enum { blockBytes = 1 << 20 };

static long long NowMicros(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

// The share of the file's pages in the page cache, in percent.
static double ResidentPercent(const char* path) {
    int fd = open(path, O_RDONLY);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || status.st_size == 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    void* map = mmap(NULL, (size_t)status.st_size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return -1;
    long page = sysconf(_SC_PAGESIZE);
    size_t pages = ((size_t)status.st_size + (size_t)page - 1) / (size_t)page;
    unsigned char* vector = malloc(pages);
    size_t resident = 0;
    if (vector != NULL && mincore(map, (size_t)status.st_size, vector) == 0)
        for (size_t i = 0; i < pages; i++) resident += vector[i] & 1;
    free(vector);
    munmap(map, (size_t)status.st_size);
    return 100.0 * (double)resident / (double)pages;
}

// Dirty pages stay in the cache: they are written first.
static void DropFromCache(const char* path) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

// The crc of the whole file, *micros the time it took; exits on an error.
static unsigned long CrcOfFile(const char* path, unsigned char* block, long long* micros) {
    long long start = NowMicros();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        perror(path);
        exit(2);
    }
    unsigned long crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        ssize_t got = read(fd, block, blockBytes);
        if (got < 0) {
            perror(path);
            exit(2);
        }
        if (got == 0) break;
        crc = crc32(crc, block, (uInt)got);
    }
    close(fd);
    *micros = NowMicros() - start;
    return crc;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: crc_archive runs file\n");
        return 2;
    }
    int runs = atoi(argv[1]);
    const char* path = argv[2];
    unsigned char* block = malloc(blockBytes);
    if (block == NULL) return 2;
    for (int i = 0; i < runs; i++) {
        DropFromCache(path);
        double resident = ResidentPercent(path);
        long long cold = 0, warm = 0;
        unsigned long first = CrcOfFile(path, block, &cold);
        unsigned long second = CrcOfFile(path, block, &warm);
        if (first != second) {
            fprintf(stderr, "crc_archive: the crc of %s changed between two reads\n", path);
            return 1;
        }
        printf("%lld %.1f %lld %08lx\n", cold, resident, warm, first);
    }
    free(block);
    return 0;
}
