#pragma once

#include <QString>
#include <functional>

struct sqlite3;

// A statement of the embedded engine that finds its database locked by
// another connection waits for it, up to the connection's time-out, and then
// fails with the engine's error, as before. Past its first second the wait
// calls a hook, which the side of the window installs (the layer never sees
// the window), about a hundred times a second: it says which database it
// waits for and lets the window paint. On SQL Server the server waits, and
// the command's time-out ends it.
struct EsperaBloqueio {
    QString baseDados;  // the database waited for, as the connection names it
    QString ficheiro;   // its file
    qint64 decorridos;  // milliseconds waited so far
    qint64 limite;      // milliseconds after which the statement fails
};
using AvisoEsperaBloqueio = std::function<void(const EsperaBloqueio &)>;

// Installs the hook (an empty one: none); returns the hook it replaces.
AvisoEsperaBloqueio DefineAvisoEsperaBloqueio(AvisoEsperaBloqueio aviso);
// Whether a statement waits now: true inside the hook.
bool EmEsperaBloqueio();
// The tests wait less: every wait gives up after that many milliseconds (0:
// each connection's own time-out). Returns the value it replaces.
int DefineLimiteEsperaBloqueio(int milissegundos);

// The wait of one SQLite connection to that database and file, given up
// after that many milliseconds.
void RegistaEsperaSqlite(sqlite3 *handle, const QString &baseDados, const QString &ficheiro, int milissegundos);
