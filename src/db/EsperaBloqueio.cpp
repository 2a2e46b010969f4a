#include "db/EsperaBloqueio.h"

#include <QElapsedTimer>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

// A short wait passes unseen; a longer one is said.
constexpr qint64 AvisoAoFimDe = 1000;
// Between two tries of the lock: a few milliseconds at first, then ten.
constexpr int PausaMaxima = 10;

AvisoEsperaBloqueio &Aviso()
{
    static AvisoEsperaBloqueio aviso;
    return aviso;
}

int limiteTestes = 0;
int emEspera = 0;

RelogioEspera &Relogio()
{
    static RelogioEspera relogio;
    return relogio;
}

qint64 Agora()
{
    if (Relogio().agora)
        return Relogio().agora();
    static const QElapsedTimer origem = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origem.elapsed();
}

void Pausa(qint64 milissegundos)
{
    if (Relogio().pausa)
        Relogio().pausa(milissegundos);
    else
        QThread::msleep(static_cast<unsigned long>(milissegundos));
}

void Avisa(const EsperaBloqueio &espera)
{
    if (!Aviso())
        return;
    ++emEspera;
    // Nothing may unwind through SQLite's own frames.
    try {
        Aviso()(espera);
    } catch (...) {
    }
    --emEspera;
}

struct ContextoEspera {
    QString baseDados, ficheiro;
    qint64 limite;
    QElapsedTimer inicio;
};

// SQLite's busy handler: 0 gives up, and the statement fails with
// SQLITE_BUSY ("database is locked"); otherwise it has waited and SQLite
// tries the lock again.
int Espera(void *dados, int vezes)
{
    auto *c = static_cast<ContextoEspera *>(dados);
    if (vezes == 0)
        c->inicio.start();
    const qint64 limite = limiteTestes > 0 ? limiteTestes : c->limite;
    const qint64 decorridos = c->inicio.elapsed();
    if (decorridos >= limite)
        return 0;
    if (decorridos >= AvisoAoFimDe)
        Avisa({c->baseDados, c->ficheiro, decorridos, limite});
    const qint64 pausa = std::min<qint64>(std::min(vezes + 1, PausaMaxima), limite - c->inicio.elapsed());
    if (pausa > 0)
        sqlite3_sleep(static_cast<int>(pausa));
    return 1;
}

void LibertaContexto(void *dados)
{
    delete static_cast<ContextoEspera *>(dados);
}

void NadaFaz(sqlite3_context *, int, sqlite3_value **) {}

} // namespace

AvisoEsperaBloqueio DefineAvisoEsperaBloqueio(AvisoEsperaBloqueio aviso)
{
    return std::exchange(Aviso(), std::move(aviso));
}

bool EmEsperaBloqueio()
{
    return emEspera > 0;
}

int DefineLimiteEsperaBloqueio(int milissegundos)
{
    return std::exchange(limiteTestes, std::max(0, milissegundos));
}

void RegistaEsperaSqlite(sqlite3 *handle, const QString &baseDados, const QString &ficheiro, int milissegundos)
{
    auto *c = new ContextoEspera{baseDados, ficheiro, std::max(1, milissegundos), {}};
    // The context lives as long as the connection: SQLite frees it when the
    // connection closes, as the data of a function of its own (or at once,
    // when the function cannot be made).
    if (sqlite3_create_function_v2(handle, "conversor_espera", 0, SQLITE_UTF8, c, NadaFaz, nullptr, nullptr,
                                   LibertaContexto)
        != SQLITE_OK) {
        sqlite3_busy_timeout(handle, std::max(1, milissegundos));
        return;
    }
    sqlite3_busy_handler(handle, Espera, c);
}

RelogioEspera DefineRelogioEspera(RelogioEspera relogio)
{
    return std::exchange(Relogio(), std::move(relogio));
}

EsperaServidor::EsperaServidor(const QString &baseDados, int milissegundos)
    : baseDados_(baseDados), limite_(std::max(1, milissegundos)), inicio_(Agora()), tentativa_(inicio_)
{
}

bool EsperaServidor::OutraVez()
{
    const qint64 limite = limiteTestes > 0 ? limiteTestes : limite_;
    if (Agora() - inicio_ >= limite)
        return false;
    // A refusal sooner than the lock time-out waits the rest of it: the tries
    // keep their pace.
    const qint64 pausa = std::min<qint64>(TempoBloqueioServidor - (Agora() - tentativa_), limite - (Agora() - inicio_));
    if (pausa > 0)
        Pausa(pausa);
    const qint64 decorridos = Agora() - inicio_;
    if (decorridos >= limite)
        return false;
    if (decorridos >= AvisoAoFimDe)
        Avisa({baseDados_, QString(), decorridos, limite});
    tentativa_ = Agora();
    return true;
}
