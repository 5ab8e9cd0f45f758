/*
 * Wraps one run in a window's lifetime: the class is registered first and unregistered last, after
 * the inner scope has destroyed the window object that uses it.
 */
#include "winhost/TextWindowProgram.h"

#include "winhost/VokMainWindow.h"

int RunInTextWindow(char* commandText, CommandLineRunner run) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!VokMainWindow::RegisterWindowClass(instance))
        return 255;
    int exitCode = 255;
    {
        VokMainWindow window(instance);
        if (window.CreateMainWindow()) {
            window.BeginRun();
            exitCode = run(commandText, &window);
            window.EndRun();
        }
    }
    VokMainWindow::UnregisterWindowClass(instance);
    return exitCode;
}
