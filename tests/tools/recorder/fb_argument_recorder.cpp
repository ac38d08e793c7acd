// Writes its working directory, then each argument, one per line, to the file named by
// FB_RECORD_FILE, written whole and then renamed into place, so a reader never sees a
// part.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char **argv) {
  const char *target = std::getenv("FB_RECORD_FILE");
  if (!target)
    return 2;
  char directory[4096];
  if (!getcwd(directory, sizeof directory))
    return 3;
  const std::string partial = std::string(target) + ".part";
  FILE *file = std::fopen(partial.c_str(), "w");
  if (!file)
    return 4;
  std::fprintf(file, "%s\n", directory);
  for (int i = 1; i < argc; ++i)
    std::fprintf(file, "%s\n", argv[i]);
  std::fclose(file);
  return std::rename(partial.c_str(), target) == 0 ? 0 : 5;
}
