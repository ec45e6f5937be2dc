#pragma once

class QWidget;

// Brings the window of Wnd to the front and asks for its activation. True when it is the active
// window already, or when it is shown and its activation was requested (the window system completes
// it later; on Wayland, where a program may not raise itself, the window asks for attention instead).
// False for no window or a hidden one. A minimised window is not restored.
bool ForceForegroundWindow(QWidget* Wnd);

// False on Wayland, where the compositor places windows: a program can neither choose where its windows
// go nor bring itself to the front. True on every other window system.
bool CanPlaceWindows();
