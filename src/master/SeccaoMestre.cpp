/*
 * Runs the master-table conversions. ExecutaFrameMestre opens a session and hands a ContextoMestre
 * to a dispatch. ExecutaLinhaMestre gates one table-list row and places its section between a
 * start record and a finish record. ExecutaSeccaoMestre walks the section's source rows, turns
 * each into a code and inserts it into the target only when that Codigo is missing. The context's
 * inicioPorRegistar flag is shared state: with the delete option the row's start waits for
 * RegistaInicioPendente, which runs inside the delete's transaction or just before the section's
 * first rows. Database errors raised while walking rows are thrown again, tagged with the current
 * source row's NumRegisto.
 */
#include "master/SeccaoMestre.h"

#include "common/AcessoDados.h"
#include "common/CodigoDestino.h"
#include "common/ErroLinha.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/SessaoConversor.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/CopiaStaging.h"
#include "exactlyonce/DependenciasLinhas.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"

QString CodigoOrigem(Registos &origem, const QString &coluna)
{
    // The steps run in this order: trim, replace apostrophes, then TextoNaoNulo. For example, "
    // O'Neil " becomes "O´Neil".
    return TextoNaoNulo(
        SubstituiCaracter(AparaBrancos(TextoOrigem(origem, coluna)), QStringLiteral("'"), QStringLiteral("´")));
}

void ExecutaFrameMestre(QString &Tabela, int16_t &Eliminar, const std::function<void(ContextoMestre &)> &despacho)
{
    // The caller's own variable is changed, so the key stays trimmed and upper-cased after the
    // call; for example, " clientes " becomes "CLIENTES".
    Tabela = Tabela.trimmed().toUpper();
    SessaoConversor sessao(120, 120);
    // Declared after the session, so it is closed first on the way out.
    Registos origem;
    sessao.janela.DefineValorBarra(0);

    // The context holds references to the session's connections and to origem, so it must not
    // outlive this call, while Eliminar is copied by value into it.
    ContextoMestre ctx{Tabela, Eliminar, sessao.staging, sessao.destino, origem};
    despacho(ctx);
    // The main query is closed before the session, the same order the declarations give on an
    // exceptional exit.
    origem.Fecha();
    sessao.Fecha();
}

void ExecutaLinhaMestre(ContextoMestre &ctx, void (*seccao)(ContextoMestre &))
{
    // A staging copy that stopped half way ends the row here, before anything is recorded.
    if (!ExigeCopiaCompleta(ctx.staging, ctx.Tabela))
        return;
    PreparaLinhasPorConverter(ctx.destino);
    if (!LinhaPodeComecar(ctx.destino, ctx.staging, ctx.Tabela))
        return;
    // Before anything goes: what the delete would take that no run can give back.
    if (ctx.Eliminar == 1) {
        // A non-empty reason refuses the row before any start is recorded or anything is deleted.
        if (const QString motivo = MotivoRecusaEliminacao(ctx.destino, ctx.Tabela); !motivo.isEmpty()) {
            RecusaLinha(ctx.Tabela, motivo);
            return;
        }
    }
    // With the delete option the start is only flagged here, so that a delete that fails leaves no
    // started row.
    if (ctx.Eliminar == 1)
        ctx.inicioPorRegistar = true;
    else
        RegistaInicioLinha(ctx.destino, ctx.Tabela);
    RegistaConversao(ctx.Tabela, false);
    seccao(ctx);
    // Covers a section that never called RegistaInicioPendente itself, so each row that gets this
    // far has a start before its finish.
    RegistaInicioPendente(ctx);
    // If the section throws, this line and the next never run, and the row stays recorded as
    // started and unfinished.
    DescartaValoresMantidos(ctx.destino, ctx.Tabela);
    RegistaFimLinha(ctx.destino, ctx.Tabela);
}

void RegistaInicioPendente(ContextoMestre &ctx)
{
    if (!ctx.inicioPorRegistar)
        return;
    // The flag is cleared before the write, so a second call (for example, the one in
    // PercorreSeccaoMestre after EliminaRegistosDestino) records nothing more.
    ctx.inicioPorRegistar = false;
    RegistaInicioLinha(ctx.destino, ctx.Tabela);
}

void EliminaRegistosDestino(ContextoMestre &ctx, const QString &tabela,
                            const std::function<void(Ligacao &destino)> &elimina)
{
    // Any value other than 1 skips the delete and its preparations entirely.
    if (ctx.Eliminar != 1)
        return;
    MostraEstado(QStringLiteral("Eliminando Registos na Tabela ") + ctx.Tabela + QStringLiteral("..."));
    // What Passo 5 did to the rows is not in those written again: said with the delete.
    PreparaTrabalhosForaConversao(ctx.destino);
    PreparaValoresMantidos(ctx.destino);
    // The start record, the emptied-table record, the delete and the deleted-tables record commit
    // or fail together.
    EmTransaccao(ctx.destino, [&] {
        RegistaInicioPendente(ctx);
        // What other rows' work left in the table, while it is still there.
        RegistaTabelaEsvaziada(ctx.destino, ctx.Tabela, tabela);
        // An empty std::function falls back to one statement deleting every row of tabela.
        if (elimina)
            elimina(ctx.destino);
        else
            ctx.destino.Executa(QStringLiteral("Delete from ") + tabela);
        // The table is recorded against the key ctx.Tabela, which differs from tabela when the
        // section targets another table.
        RegistaTabelasEliminadas(ctx.destino, ctx.Tabela, {tabela});
    });
}

bool InsereSeInexistente(ContextoMestre &ctx, const QString &tabela, const QString &codigo,
                         const std::function<void(Registos &novo)> &preencheColunas)
{
    Registos existente;
    // The code is bound as a parameter, and the record set is opened for update so that the same
    // set can add the row when none is found.
    existente.Abre(ctx.destino, QStringLiteral("Select * from ") + tabela + QStringLiteral(" where Codigo = ?"),
                   Registos::Modo::Actualizacao, {QVariant(codigo)});
    // Fim() right after opening means that no row has this Codigo.
    const bool falta = existente.Fim();
    if (falta) {
        existente.AdicionaNovo();
        existente.DefineValor(QStringLiteral("Codigo"), TextoNaoNulo(codigo));
        if (preencheColunas)
            preencheColunas(existente);
        // The audit columns are set after preencheColunas, so any value a hook gives them is
        // overwritten.
        existente.DefineValor(QStringLiteral("Utilizador"), QStringLiteral("00"));
        existente.DefineValor(QStringLiteral("DataSys"), DataHoraActual(ctx.destino));
        existente.Actualiza();
    }
    existente.Fecha();
    return falta;
}

namespace {

void PercorreSeccaoMestre(ContextoMestre &ctx, const SeccaoMestre &s)
{
    JanelaConversor &janela = frmConversor();
    // An empty tabelaDestino makes the key itself the target; for example, key CLIENTES with no
    // tabelaDestino inserts into CLIENTES.
    const QString destino = s.tabelaDestino.isEmpty() ? ctx.Tabela : s.tabelaDestino;

    if (s.eliminaPrimeiro)
        EliminaRegistosDestino(ctx, destino, s.elimina);
    // A section that deletes nothing has started all the same.
    RegistaInicioPendente(ctx);
    if (s.antesDaContagem)
        s.antesDaContagem(ctx);

    // The +1 keeps the maximum above the row count, so a source with no rows still gets a maximum
    // of 1.
    janela.DefineMaximoBarra(ContaRegistos(ctx.staging, s.tabelaOrigem, QString()) + 1);

    // The column width is read only when a zero-fill setting is given, because PreencheCodigo is
    // not called otherwise.
    const int tamanhoCodigo = s.larguraCodigo ? ctx.destino.TamanhoTexto(destino, QStringLiteral("Codigo")) : 0;
    ctx.origem.Abre(ctx.staging, s.consultaOrigem,
                    s.origemActualizavel ? Registos::Modo::Actualizacao : Registos::Modo::Leitura);

    // What its delete kept for a row goes with the row, whole.
    const ValoresAReporDaLinha aRepor(ctx.destino, ctx.Tabela, destino);
    // When nothing was kept, rows are inserted without a unit of their own.
    const bool mantidos = aRepor.Algum();
    for (; !ctx.origem.Fim(); ctx.origem.MoveSeguinte()) {
        janela.AvancaBarra();
        janela.ProcessaEventos();

        // The code is built in this order: own reading or CodigoOrigem, then derivaCodigo, then
        // prefix and zero fill, then codigoActual, then TextoNaoNulo. Only the final result is
        // tested and inserted.
        QString codigo = s.codigoProprio ? s.codigoProprio(ctx.origem) : CodigoOrigem(ctx.origem);
        if (s.derivaCodigo)
            codigo = s.derivaCodigo(ctx.origem, codigo);
        if (s.larguraCodigo) {
            const std::optional<QString> preenchido =
                PreencheCodigo(s.prefixoCodigo + codigo, *s.larguraCodigo, tamanhoCodigo, ctx.destino.Pagina());
            // An empty result means that the prefixed code does not fit the target's Codigo
            // column, so it is reported with its NumRegisto and the row is skipped.
            if (!preenchido) {
                RelataCodigoLongo(s.prefixoCodigo + codigo, destino, QStringLiteral("Codigo"), tamanhoCodigo,
                                  s.tabelaOrigem + QStringLiteral(", NumRegisto ")
                                      + QString::number(ctx.origem.Valor(QStringLiteral("NumRegisto")).toInt()));
                continue;
            }
            codigo = *preenchido;
        }
        if (s.codigoActual)
            codigo = s.codigoActual(codigo);
        codigo = TextoNaoNulo(codigo);
        // A refused row has already advanced the progress bar but shows no status line.
        if (s.aceitaLinha && !s.aceitaLinha(ctx.origem, codigo))
            continue;

        MostraEstado(s.textoEstado ? s.textoEstado(ctx.origem, codigo)
                                   : ctx.Tabela + QStringLiteral(" -> ") + codigo);

        // With saltaCodigoVazio, a code of only blanks skips the insert and both hooks below,
        // though its status line has already been shown.
        if (!(s.saltaCodigoVazio && AparaBrancos(codigo).isEmpty())) {
            // With kept values, the insert and their restoring form one unit; any exception
            // cancels that unit and is thrown again.
            if (mantidos)
                ctx.destino.IniciaUnidade();
            bool inserido = false;
            try {
                inserido = InsereSeInexistente(ctx, destino, codigo, [&](Registos &novo) {
                    if (s.preencheColunas)
                        s.preencheColunas(ctx.origem, novo, codigo);
                });
                // Kept values are restored only on a newly inserted row; an existing code keeps
                // its own.
                if (inserido && mantidos)
                    aRepor.Repoe(codigo);
            } catch (...) {
                if (mantidos)
                    ctx.destino.AnulaUnidade();
                throw;
            }
            if (mantidos)
                ctx.destino.ConfirmaUnidade();
            // Both hooks run after the unit is confirmed: codigoExistente only for a code already
            // present, aposExistencia for both new and existing codes.
            if (!inserido && s.codigoExistente)
                s.codigoExistente(ctx.origem, codigo);
            if (s.aposExistencia)
                s.aposExistencia(ctx.origem, codigo);
        }
    }
}

} // namespace

void ExecutaSeccaoMestre(ContextoMestre &ctx, const SeccaoMestre &s)
{
    try {
        PercorreSeccaoMestre(ctx, s);
    } catch (const ErroBD &e) {
        // An error that ends a row is said with that row, on which the source
        // still stands, so that the consultant can find it.
        if (ctx.origem.Fim() || !ctx.origem.TemCampo(QStringLiteral("NumRegisto")))
            throw;
        throw ErroComLinha(e, s.tabelaOrigem, ctx.origem.Valor(QStringLiteral("NumRegisto")).toLongLong());
    }
}
