#pragma once

#include <QtGlobal>
#include <QString>
#include <functional>

struct sqlite3;

// A statement of the embedded engine that finds its database locked by
// another connection waits for it, up to the connection's time-out, and then
// fails with the engine's error, as before. Past its first second the wait
// calls a hook, which the side of the window installs (the layer never sees
// the window), about a hundred times a second: it says which database it
// waits for and lets the window paint. On SQL Server the server waits, a
// short while (TempoBloqueioServidor) each time, and the layer tries again
// (EsperaServidor), the same total time and the same hook. SQLite waits for
// the write lock only where the connection holds no read of its own: a
// transaction there takes it as it begins (Dialecto.h), so that a statement
// inside one, after reads, never meets a lock it cannot wait for.
struct EsperaBloqueio {
    QString baseDados;  // the database waited for, as the connection names it
    QString ficheiro;   // its file; empty on SQL Server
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

// The clock the server's waits (EsperaServidor) count on: milliseconds since
// any fixed point, and a pause of that many. The tests give their own, to
// count a wait in steps rather than time it; empty members, the machine's.
// Returns the clock it replaces.
struct RelogioEspera {
    std::function<qint64()> agora;
    std::function<void(qint64)> pausa;
};
RelogioEspera DefineRelogioEspera(RelogioEspera relogio);

// The wait of one SQLite connection to that database and file, given up
// after that many milliseconds.
void RegistaEsperaSqlite(sqlite3 *handle, const QString &baseDados, const QString &ficheiro, int milissegundos);

// The lock time-out of every SQL Server session of the layer (milliseconds),
// well under any command time-out: a lock wait ends with the server's 1222,
// never with the driver's query time-out, which would leave the statement's
// fate unknown.
constexpr int TempoBloqueioServidor = 250;

// A SQL Server statement refused by the lock time-out (1222) did nothing, and
// the transaction stays as it was: it may be sent again. One per statement,
// made before its first try: the server's own wait (TempoBloqueioServidor)
// is the first step of it, and the connection's time-out counts from there.
class EsperaServidor {
public:
    EsperaServidor(const QString &baseDados, int milissegundos);
    // After a try refused for a lock: false when the wait is over (the
    // statement then fails with that error); else, the next try's time come
    // and, past the first second, the wait said, true.
    bool OutraVez();

private:
    QString baseDados_;
    qint64 limite_;
    qint64 inicio_, tentativa_; // on the clock of the waits
};
