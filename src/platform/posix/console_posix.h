// Making the host's console object.
#pragma once

struct ConsoleWindow;

ConsoleWindow* CreateHostConsole();
void DestroyHostConsole(ConsoleWindow* console);
