#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("usage: quillet [FILE.csv]\n(the main window is not built yet)");
    return 0;
}
