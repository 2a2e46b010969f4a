#pragma once

#include <functional>

// Commands run on the window's thread and yield to the message loop while
// they work, so the window takes clicks while one runs (a tab shown, a list
// row chosen; the command buttons themselves are disabled). A command started
// meanwhile does nothing, so that two commands never interleave on the same
// data. Returns false when the command was refused.
bool ExecutaComando(const std::function<void()> &comando);
bool ComandoEmCurso();
