// The program's entry point: everything else lives in the game library.
#include "shell/Vek.h"
#include <allegro.h>

int main(int argc, char** argv)
{
    return vekmain(argc, argv);
}
END_OF_MAIN()
