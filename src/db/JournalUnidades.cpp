/*
 * Provides a VFS that copies the engine's default one and replaces only xOpen. Sub-journal files
 * get a Journal held in a growing heap buffer, and every other file goes straight to the default
 * VFS. Writes stay in memory until their end would pass limiteEmMemoria. At that point
 * PassaAFicheiro copies the buffer into a temporary file of the default VFS, and later reads,
 * writes, truncates and size queries go to that file. A write at offset 0 closes the file and
 * starts again in memory. The limit and the spill counter are process-wide atomics.
 */
#include "db/JournalUnidades.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// SQLite's Unix layer writes less than 128 KB a call: the held part goes to
// the file in smaller pieces.
constexpr int PedacoFicheiro = 64 * 1024;

// Set once by RegistaJournalUnidades. Non-sub-journal opens and spill files both go through it.
sqlite3_vfs *vfsMotor = nullptr;
sqlite3_vfs vfsPrograma;
// Read at each write, so a new limit applies to later writes of journals already open.
std::atomic<long long> limiteEmMemoria{JournalUnidadesEmMemoria};
// Counts spills to a file since the process started. It is never reset.
std::atomic<int> emFicheiro{0};

// Lives in the memory the engine gives each open file: plain data only.
struct Journal {
    // The first member, so the engine's sqlite3_file pointer is cast to Journal directly. szOsFile
    // is raised so the struct fits.
    sqlite3_file base;
    // The open flags, kept so that the spill file is opened with the same flags.
    int flags;
    char *dados;
    // tamanho is the bytes written so far. capacidade is the bytes allocated, never more than the
    // limit at the time of growth.
    sqlite3_int64 tamanho;
    sqlite3_int64 capacidade;
    sqlite3_file *ficheiro; // past JournalUnidadesEmMemoria
};

Journal *DoFicheiro(sqlite3_file *f)
{
    return reinterpret_cast<Journal *>(f);
}

void FechaFicheiro(Journal &j)
{
    if (!j.ficheiro)
        return;
    // A null pMethods means the default VFS's xOpen failed, so xClose is not called. The memory is
    // freed either way.
    if (j.ficheiro->pMethods)
        j.ficheiro->pMethods->xClose(j.ficheiro);
    sqlite3_free(j.ficheiro);
    j.ficheiro = nullptr;
}

void LibertaDados(Journal &j)
{
    sqlite3_free(j.dados);
    j.dados = nullptr;
    j.tamanho = 0;
    j.capacidade = 0;
}

int Fecha(sqlite3_file *f)
{
    Journal &j = *DoFicheiro(f);
    FechaFicheiro(j);
    LibertaDados(j);
    return SQLITE_OK;
}

int Le(sqlite3_file *f, void *destino, int n, sqlite3_int64 pos)
{
    Journal &j = *DoFicheiro(f);
    if (j.ficheiro)
        return j.ficheiro->pMethods->xRead(j.ficheiro, destino, n, pos);
    // The bytes available at pos, clamped to 0..n. Reading 100 bytes at 950 from a 1000-byte
    // buffer copies 50 and zeroes 50.
    const sqlite3_int64 lidos = std::clamp<sqlite3_int64>(j.tamanho - pos, 0, n);
    if (lidos > 0)
        std::memcpy(destino, j.dados + pos, static_cast<std::size_t>(lidos));
    if (lidos == n)
        return SQLITE_OK;
    // As a file read past its end: the rest zeroed.
    std::memset(static_cast<char *>(destino) + lidos, 0, static_cast<std::size_t>(n - lidos));
    return SQLITE_IOERR_SHORT_READ;
}

// What is held goes to a temporary file of the engine's, which takes the rest.
int PassaAFicheiro(Journal &j)
{
    auto *ficheiro = static_cast<sqlite3_file *>(sqlite3_malloc(vfsMotor->szOsFile));
    if (!ficheiro)
        return SQLITE_NOMEM;
    // Zeroed so that pMethods stays null if xOpen fails before setting it.
    std::memset(ficheiro, 0, static_cast<std::size_t>(vfsMotor->szOsFile));
    // A null name asks the default VFS for a temporary file, opened with the sub-journal's flags.
    int rc = vfsMotor->xOpen(vfsMotor, nullptr, ficheiro, j.flags, nullptr);
    // The data goes out in 64 KB pieces. 200 KB held takes four writes: 64, 64, 64 and 8 KB.
    for (sqlite3_int64 pos = 0; rc == SQLITE_OK && pos < j.tamanho; pos += PedacoFicheiro)
        rc = ficheiro->pMethods->xWrite(ficheiro, j.dados + pos,
                                        static_cast<int>(std::min<sqlite3_int64>(PedacoFicheiro, j.tamanho - pos)), pos);
    // Assigned before the result is checked, so that FechaFicheiro can close and free the file on
    // failure.
    j.ficheiro = ficheiro;
    if (rc != SQLITE_OK) {
        // What is held stays held: the engine rolls back from it.
        FechaFicheiro(j);
        return rc;
    }
    LibertaDados(j);
    ++emFicheiro;
    return SQLITE_OK;
}

int Escreve(sqlite3_file *f, const void *origem, int n, sqlite3_int64 pos)
{
    Journal &j = *DoFicheiro(f);
    // The engine writes its start again only once no savepoint needs what it
    // holds: the file, kept for a unit past the limit, is left for memory.
    if (pos == 0 && j.ficheiro)
        FechaFicheiro(j);
    const sqlite3_int64 fim = pos + n;
    const sqlite3_int64 limite = limiteEmMemoria.load(std::memory_order_relaxed);
    // A write whose end would pass the limit spills first, and then goes to the file itself.
    if (!j.ficheiro && fim > limite) {
        if (const int rc = PassaAFicheiro(j); rc != SQLITE_OK)
            return rc;
    }
    if (j.ficheiro)
        return j.ficheiro->pMethods->xWrite(j.ficheiro, origem, n, pos);
    if (fim > j.capacidade) {
        // Capacity starts at 64 KB and doubles until the write fits, then is capped at the limit.
        // For an end of 300 KB it goes 64, 128, 256, 512 KB. The cap never cuts below fim, because
        // fim is within the limit here.
        sqlite3_int64 capacidade = std::max<sqlite3_int64>(j.capacidade, PedacoFicheiro);
        while (capacidade < fim)
            capacidade *= 2;
        capacidade = std::min(capacidade, limite);
        // On failure the old buffer is still held in j.dados, and SQLITE_NOMEM is returned.
        auto *dados = static_cast<char *>(sqlite3_realloc64(j.dados, static_cast<sqlite3_uint64>(capacidade)));
        if (!dados)
            return SQLITE_NOMEM;
        j.dados = dados;
        j.capacidade = capacidade;
    }
    // A gap between the old end and pos is filled with zeros, as a file would read.
    if (pos > j.tamanho)
        std::memset(j.dados + j.tamanho, 0, static_cast<std::size_t>(pos - j.tamanho));
    std::memcpy(j.dados + pos, origem, static_cast<std::size_t>(n));
    j.tamanho = std::max(j.tamanho, fim);
    return SQLITE_OK;
}

int Trunca(sqlite3_file *f, sqlite3_int64 tamanho)
{
    Journal &j = *DoFicheiro(f);
    if (j.ficheiro)
        return j.ficheiro->pMethods->xTruncate(j.ficheiro, tamanho);
    // Only the logical size shrinks. The buffer keeps its capacity.
    j.tamanho = std::min(j.tamanho, tamanho);
    return SQLITE_OK;
}

int Sincroniza(sqlite3_file *, int)
{
    // A journal of a unit outlives no crash: nothing to make durable.
    return SQLITE_OK;
}

int Tamanho(sqlite3_file *f, sqlite3_int64 *tamanho)
{
    Journal &j = *DoFicheiro(f);
    if (j.ficheiro)
        return j.ficheiro->pMethods->xFileSize(j.ficheiro, tamanho);
    *tamanho = j.tamanho;
    return SQLITE_OK;
}

// Locking does nothing for these files. The same callback serves as both xLock and xUnlock.
int Bloqueia(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int VerificaBloqueio(sqlite3_file *, int *reservado)
{
    *reservado = 0;
    return SQLITE_OK;
}

int ControlaFicheiro(sqlite3_file *, int, void *)
{
    // No file controls are handled.
    return SQLITE_NOTFOUND;
}

int TamanhoSector(sqlite3_file *)
{
    return 4096;
}

int Caracteristicas(sqlite3_file *)
{
    return 0;
}

// Version 1 of the methods. The shared-memory and fetch entries are null.
const sqlite3_io_methods MetodosJournal = {
    1, Fecha, Le, Escreve, Trunca, Sincroniza, Tamanho, Bloqueia, Bloqueia, VerificaBloqueio, ControlaFicheiro,
    TamanhoSector, Caracteristicas, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int Abre(sqlite3_vfs *, const char *nome, sqlite3_file *f, int flags, int *flagsAbertas)
{
    // Only sub-journal opens get a Journal. Any other file opens on the default VFS in the same
    // memory, which szOsFile makes large enough for either.
    if (!(flags & SQLITE_OPEN_SUBJOURNAL))
        return vfsMotor->xOpen(vfsMotor, nome, f, flags, flagsAbertas);
    Journal &j = *DoFicheiro(f);
    // The engine's memory is not assumed to be zeroed.
    std::memset(&j, 0, sizeof j);
    j.base.pMethods = &MetodosJournal;
    j.flags = flags;
    if (flagsAbertas)
        *flagsAbertas = flags;
    return SQLITE_OK;
}

} // namespace

bool RegistaJournalUnidades()
{
    // The lambda runs once per process, and later calls return its result.
    static const bool registado = [] {
        vfsMotor = sqlite3_vfs_find(nullptr);
        if (!vfsMotor)
            return false;
        // A copy of the default VFS, renamed and registered as the new default (the second
        // argument, 1), with Abre as its xOpen.
        vfsPrograma = *vfsMotor;
        vfsPrograma.pNext = nullptr;
        vfsPrograma.zName = "conversor";
        vfsPrograma.szOsFile = std::max(vfsMotor->szOsFile, static_cast<int>(sizeof(Journal)));
        vfsPrograma.xOpen = Abre;
        return sqlite3_vfs_register(&vfsPrograma, 1) == SQLITE_OK;
    }();
    return registado;
}

long long DefineJournalUnidadesEmMemoria(long long bytes)
{
    // Returns the previous limit.
    return limiteEmMemoria.exchange(bytes);
}

int JournalUnidadesEmFicheiro()
{
    return emFicheiro;
}
