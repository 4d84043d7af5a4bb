#include <cstdio>

int main() {
  std::printf("hedgewatch\n");
  return 0;
}
