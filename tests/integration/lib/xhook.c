/* xhook: preloaded into the game, takes the library's X input hook before
 * the game starts, as another part of a program might: the game must then
 * leave it and read the window's events the library's own way. */
extern void (*_xwin_input_handler)(void);
void _xwin_private_handle_input(void);

static void theirs(void)
{
    _xwin_private_handle_input();
}

__attribute__((constructor)) static void take(void)
{
    _xwin_input_handler = theirs;
}
