#include <cstdio>
int main() { std::puts("tavimo_host: not built yet"); return 0; }
