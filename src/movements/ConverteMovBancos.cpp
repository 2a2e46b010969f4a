/*
 * Converts bank movements from ZdBc03 and, when the staging database has the table, post-dated
 * cheques from ZdBc04 into MovBanco. ConverteMovBancos builds one pass per source table. Both
 * passes read unconverted rows with a positive Valo, ordered by Num1 then Tipo. Each row goes to
 * ConverteMovimentoBanco with a flag naming its table. That function resolves the movement type
 * from Num2 and Tipo, skips rows lacking a type or a date, builds the target columns and leaves
 * the write to GravaMovimento.
 */
#include "movements/SeccoesMovimentos.h"

#include "common/AcessoDados.h"
#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "movements/PassosCaixaBancos.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LinhaDestino.h"

namespace {

const QString Movimentos = QStringLiteral("ZdBc03");
const QString PreDatados = QStringLiteral("ZdBc04");

// A bank movement, or a post-dated cheque, into MovBanco.
Seguimento ConverteMovimentoBanco(ContextoMovimentos &ctx, Registos &origem, bool cheque)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    // This table name follows the flag and is passed to the date conversion, the type-and-date
    // check and GravaMovimento.
    const QString &tabela = cheque ? PreDatados : Movimentos;
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    const QString codi = texto("Codi");

    // The movement-type key is built from the prefix "B" with the row's Num2 and Tipo.
    const QString chave = ChaveTipoMovOrigem(QStringLiteral("B"), {texto("Num2"), texto("Tipo")});
    const QString banco = CodigoCaixaBanco(codi);
    const QString conta = ContaBancaria(codi);
    TipoMovimento tipo;
    tipo.ultNumero = QStringLiteral("Nothing");
    ResolveTipoMovimento(ctx.destino, chave, tipo);
    const QString numero = NumeroDocumento(texto("Num1"));
    const QString data = ConverteDataOuVazia(texto("Data"), tabela, numRegisto);
    // The year is the converted date's first four characters, and is empty when the date is.
    const QString ano = data.left(4);

    MostraEstado((cheque ? QStringLiteral("Movimentos de Bancos (pré-Datados) -> ")
                         : QStringLiteral("Movimentos de Bancos -> "))
                 + tipo.codigo + QStringLiteral(" // ") + numero + QStringLiteral(" // ") + data);

    const QString movimento =
        cheque ? QStringLiteral("Movimento de Bancos (pré-Datado)") : QStringLiteral("Movimento de Bancos");
    // A row without a resolved type or a date is left unwritten, and the section goes on to the
    // next row.
    if (!TemTipoEData(tipo, data, chave, numero, movimento, tabela, numRegisto))
        return Seguimento::Continua;

    // Only the exact word: "sim" or " SIM" is not reconciled.
    const bool reconciliado = !cheque && texto("Cons") == QLatin1String("SIM");
    const Montante valor = Montante::DeVariant(origem.Valor(QStringLiteral("Valo")));
    const QString vazio = QStringLiteral("");
    // A cheque differs from a movement in these columns: PagaComo "C", DataVencimento set to the
    // date, and Descontou "N" rather than "-". A cheque is never reconciled. A reconciled movement
    // gets the date in DataReconciliacao, its value in ValReconcilia and ConfRec "S"; any other
    // row gets an empty text, 0 and "N".
    const ColunasLinha colunas = {
        {QStringLiteral("Banco"), banco},
        {QStringLiteral("Conta"), conta},
        {QStringLiteral("Data"), data},
        {QStringLiteral("Afecta"), TextoNaoNulo(tipo.afectaBan)},
        {QStringLiteral("Tipo"), tipo.codigo},
        {QStringLiteral("Numero"), numero},
        {QStringLiteral("Ano"), ano},
        {QStringLiteral("ValorTotal"), valor.ParaVariant()},
        {QStringLiteral("Ordem"), vazio},
        {QStringLiteral("LocalEmissao"), vazio},
        {QStringLiteral("PagaComo"), cheque ? QStringLiteral("C") : vazio},
        {QStringLiteral("Observa"), texto("Desc") + QStringLiteral("\r\n") + texto("Obse")},
        {QStringLiteral("ObservaReconc"), vazio},
        {QStringLiteral("EuroTaxa"), QVariant(0)},
        {QStringLiteral("DataReconciliacao"), reconciliado ? data : vazio},
        {QStringLiteral("DataVencimento"), cheque ? data : vazio},
        {QStringLiteral("DataDesconto"), vazio},
        {QStringLiteral("ValReconcilia"), reconciliado ? valor.ParaVariant() : QVariant(0)},
        {QStringLiteral("Descontou"), cheque ? QStringLiteral("N") : QStringLiteral("-")},
        {QStringLiteral("Caixa"), vazio},
        {QStringLiteral("Automatico"), vazio},
        {QStringLiteral("TipoOrigem"), vazio},
        {QStringLiteral("NumeroOrigem"), vazio},
        {QStringLiteral("AnoOrigem"), vazio},
        {QStringLiteral("NumCheque"), vazio},
        {QStringLiteral("Cambio"), vazio},
        {QStringLiteral("ValCambio"), QVariant(1)},
        {QStringLiteral("TotalExtracto"), QVariant(0)},
        // The movement's own date, not the day of the conversion.
        {QStringLiteral("DataSysNova"), data},
        {QStringLiteral("ConfRec"), reconciliado ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("Utilizador"), QStringLiteral("00")},
        {QStringLiteral("DataSys"), DataHoraActual(ctx.destino)},
    };

    // GravaMovimento receives, along with the columns, the source table, NumRegisto, type code,
    // number and date.
    GravaMovimento(ctx, QStringLiteral("MovBanco"), colunas, tabela, numRegisto, tipo.codigo, numero, data);
    return Seguimento::Continua;
}

} // namespace

void ConverteMovBancos(ContextoMovimentos &ctx)
{
    // Both passes share this filter, so rows whose Valo is zero or negative are never read.
    const QString filtro = QStringLiteral("Convertido='N' And Valo>0");
    const QStringList ordem{QStringLiteral("Num1"), QStringLiteral("Tipo")};
    SeccaoMovimentos s;
    s.passagens.push_back({Movimentos, QString(), filtro, ordem, [](ContextoMovimentos &c, Registos &origem) {
                               return ConverteMovimentoBanco(c, origem, false);
                           }});
    // A company without post-dated cheques has no such file: nothing to read.
    if (ctx.staging.ExisteTabela(PreDatados))
        s.passagens.push_back({PreDatados, QString(), filtro, ordem, [](ContextoMovimentos &c, Registos &origem) {
                                   return ConverteMovimentoBanco(c, origem, true);
                               }});
    ExecutaSeccaoMovimentos(ctx, s);
}
