#include "fix_sudo_display.h"
#include "start_up.h"

int main(int argc, char* argv[]) {
    _fix_sudo_display();
    return start_up(argc, argv);
}
