#pragma once

#include "common/CamposOrigem.h"

#include <QString>
#include <cstdint>
#include <functional>

class Ligacao;
class Registos;

// What one call of a master-table converter works with: the key (upper case),
// the delete option, its two connections and the record set of the section's
// main query, which the frame closes at its exit.
struct ContextoMestre {
    QString &Tabela;
    int16_t Eliminar;
    Ligacao &staging;
    Ligacao &destino;
    Registos &origem;
    // With the delete option, the row's start is recorded with its delete:
    // a delete lost leaves no started row behind it.
    bool inicioPorRegistar = false;
};

// The common pattern of a master section: delete first, count, source query,
// row loop with progress, code, status line, empty code skipped, existence test
// by Codigo, insert only when missing with the audit columns. A section states
// only its own specifics through these fields.
struct SeccaoMestre {
    QString tabelaOrigem;      // counted for the progress bar
    QString consultaOrigem;    // the source query, on the staging connection
    bool origemActualizavel = false; // the section writes into its staging rows
    QString tabelaDestino;     // target table of the existence test and insert; the key when empty
    bool eliminaPrimeiro = true;
    bool saltaCodigoVazio = true;

    // Runs after the delete and before the count (settings a section reads again).
    std::function<void(ContextoMestre &ctx)> antesDaContagem;

    // Deletes otherwise than "Delete from " + target (after the status line);
    // unset: that one statement.
    std::function<void(Ligacao &destino)> elimina;

    // Replaces the reading of the source code (Codi) when the code does not
    // come from the source row (the renumbered groups and families);
    // derivaCodigo still applies to what it returns.
    std::function<QString(Registos &origem)> codigoProprio;
    // The section's own derivation of the code, applied to the trimmed source
    // code with its apostrophes replaced. Unset: the code as it is.
    std::function<QString(Registos &origem, const QString &codigo)> derivaCodigo;
    // The zero-fill setting of the section's codes (clients, suppliers,
    // products), instead of a derivation: the code, after prefixoCodigo, is
    // filled to it, and a longer one raises it. A code longer than the
    // target's Codigo column is named in the report and its row skipped; it
    // never raises the setting.
    int16_t *larguraCodigo = nullptr;
    QString prefixoCodigo;
    // The code as the target holds it, once made (the products' recodings):
    // the existence test, the insert and every hook after this one take it.
    std::function<QString(const QString &codigo)> codigoActual;
    // Whether the row converts, its code known (a section's own columns that
    // cannot be stored); a row refused is named by the hook.
    std::function<bool(Registos &origem, const QString &codigo)> aceitaLinha;
    // The status text; unset: Tabela + " -> " + code.
    std::function<QString(Registos &origem, const QString &codigo)> textoEstado;
    // The columns after Codigo and before the audit columns, on the new row.
    std::function<void(Registos &origem, Registos &novo, const QString &codigo)> preencheColunas;
    // Called when the code is already in the target (the report line, where a section has one).
    std::function<void(Registos &origem, const QString &codigo)> codigoExistente;
    // Runs for every row that reached the existence test, new or not, once its
    // record set is closed (the bank accounts).
    std::function<void(Registos &origem, const QString &codigo)> aposExistencia;
};

// The frame of a master-table converter: the key trimmed and upper-cased in
// the caller's variable, the staging and target connections opened (failures
// reported and not tested), the hourglass, the progress bar at 0, then the
// dispatch; at the exit, on every way out, the main query closed, the pointer
// reset and both connections closed.
void ExecutaFrameMestre(QString &Tabela, int16_t &Eliminar, const std::function<void(ContextoMestre &)> &despacho);

// A row of the table list through the section its key runs: nothing is read
// of a copy that stopped half way, and nothing starts while another row is
// unfinished (exactlyonce/LinhasPorConcluir.h); the row records that it has
// started with its first writes (with the delete option, in the delete's own
// transaction), and that it has finished with its last, an error leaving it
// unfinished.
void ExecutaLinhaMestre(ContextoMestre &ctx, void (*seccao)(ContextoMestre &));
// The row's start, when still to record, before a section's first write.
void RegistaInicioPendente(ContextoMestre &ctx);

void ExecutaSeccaoMestre(ContextoMestre &ctx, const SeccaoMestre &seccao);

// Steps of the pattern for a section that cannot follow it whole.
// Delete first: when Eliminar is 1, the status line and every row of the table
// removed (or, when given, the section's own delete instead).
void EliminaRegistosDestino(ContextoMestre &ctx, const QString &tabela,
                            const std::function<void(Ligacao &destino)> &elimina = {});
// Existence test by Codigo and insert only when missing (Codigo, the section's
// columns, the audit columns); true when the row was added.
bool InsereSeInexistente(ContextoMestre &ctx, const QString &tabela, const QString &codigo,
                         const std::function<void(Registos &novo)> &preencheColunas);

// A row's code as every section reads it: the source Codi trimmed, apostrophes become "´".
QString CodigoOrigem(Registos &origem, const QString &coluna = QStringLiteral("Codi"));
