// The embedded engine's settings that hold for the whole process: SQLite
// takes them only before its first use, and the heap's only matter before
// the first large block. Both are set as the program loads.
#include "db/ConfiguracaoMotor.h"
#include "db/JournalUnidades.h"

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// A unit's savepoint journal stays in memory up to this size, twice the
// engine's own, so that an ordinary document never writes it to a file.
// SQLite writes the held part to the file in one call when it spills, and
// its Unix layer writes less than 128 KB a call: one byte short of that.
constexpr int JournalUnidadeEmMemoria = 128 * 1024 - 1;

// Set as the program loads: the engine takes it only before its first use.
[[maybe_unused]] const bool motorConfigurado = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, JournalUnidadeEmMemoria) == SQLITE_OK;
// Past that, the journal stays in memory too (JournalUnidades.h).
const bool journalRegistado = RegistaJournalUnidades();

#ifdef __GLIBC__
// The held journal is one block, taken and freed by every unit. By default
// glibc maps a block that size apart, or gives the heap's top back to the
// system when it is freed, and the next unit faults it in again page by page.
[[maybe_unused]] const bool heapConfigurado =
    mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1 && mallopt(M_TRIM_THRESHOLD, 1024 * 1024) == 1;
#endif

} // namespace

bool MotorConfigurado()
{
#ifdef __GLIBC__
    return motorConfigurado && journalRegistado && heapConfigurado;
#else
    return motorConfigurado && journalRegistado;
#endif
}
