// Placeholder until the exporter is built.
#include <cstdio>

int main() {
    std::fputs("tessaly-export: not built yet\n", stderr);
    return 2;
}
