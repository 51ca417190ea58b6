/* Preloaded into firedemo by the window test: opening the file named by
   FIREDEMO_SLOW_FILE takes FIREDEMO_SLOW_SECONDS, as on a slow mount, from
   its FIREDEMO_SLOW_OPENING-th opening on (default the first). The wait
   goes on through signals, as an uninterruptible read does. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

FILE* fopen(const char* path, const char* mode) {
  static FILE* (*real)(const char*, const char*) = NULL;
  if (real == NULL) real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
  const char* slow = getenv("FIREDEMO_SLOW_FILE");
  const char* seconds = getenv("FIREDEMO_SLOW_SECONDS");
  const char* opening = getenv("FIREDEMO_SLOW_OPENING");
  static int openings = 0;
  if (slow != NULL && seconds != NULL && strcmp(path, slow) == 0 &&
      ++openings >= (opening != NULL ? atoi(opening) : 1)) {
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += atoi(seconds);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) != 0) {
    }
  }
  return real(path, mode);
}
