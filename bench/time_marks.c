/* Times moments inside a run, from outside the process.
 *   time_marks COMMAND [ARG...]
 * Starts COMMAND with NEKO_MARKS=1 in its environment and reads its standard
 * output for "mark NAME MICROSECONDS" lines (the game and the bench's bare
 * programs write one when a frame they care about has been presented; the
 * microseconds are the system's monotonic clock). When COMMAND has exited it
 * prints, one a line, each mark as "NAME MICROSECONDS" counted from just
 * before the process was spawned, then "exit MICROSECONDS STATUS". Whatever
 * else COMMAND writes is thrown away (its standard error too).
 * Exit status: 0, or 2 when COMMAND cannot be started. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

#define MAX_MARKS 16

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: time_marks COMMAND [ARG...]\n");
    return 2;
  }
  if (setenv("NEKO_MARKS", "1", 1) != 0) return 2;
  int out[2];
  if (pipe(out) != 0) return 2;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, out[1]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);

  const long long t0 = now_us();
  pid_t pid;
  const int err = posix_spawnp(&pid, argv[1], &fa, NULL, argv + 1, environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (err != 0) {
    fprintf(stderr, "time_marks: cannot start %s: %s\n", argv[1], strerror(err));
    return 2;
  }

  /* Lines split across reads are put back together; only mark lines are kept. */
  char names[MAX_MARKS][64];
  long long at[MAX_MARKS];
  int marks = 0;
  char line[512];
  size_t len = 0;
  char buf[4096];
  ssize_t got;
  while ((got = read(out[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < got; ++i) {
      if (buf[i] != '\n') {
        if (len + 1 < sizeof line) line[len++] = buf[i];
        continue;
      }
      line[len] = '\0';
      len = 0;
      char name[64];
      long long t;
      if (marks < MAX_MARKS && sscanf(line, "mark %63s %lld", name, &t) == 2) {
        strcpy(names[marks], name);
        at[marks++] = t;
      }
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const long long t1 = now_us();
  for (int i = 0; i < marks; ++i) printf("%s %lld\n", names[i], at[i] - t0);
  printf("exit %lld %d\n", t1 - t0, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return 0;
}
