/*
 * Converts other-creditor documents from ZdOc03 into supplier documents, using the shared
 * DocumentoFornecedor steps, with no product lines. For each row, ConverteDocumento finds the
 * creditor's code, reads the row into a DocumentoFornecedor, checks its date, resolves its type,
 * completes and numbers it, and checks the series. Only then does it write the number key and the
 * document inside one UnidadeConversao. When the creditor has no supplier record, it stops the
 * section and records why, leaving that row and every later one for another run.
 */
#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Definicoes.h"
#include "common/JanelaConversor.h"
#include "common/Relatorio.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/DocumentoFornecedor.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/SerieNumera.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdOc03");

Seguimento ConverteDocumento(ContextoMovimentos &ctx, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    const QString dataOrigem = texto("Data");

    // Other-creditor type keys use the "O" prefix with Num2 and Tipo only.
    const QString chave = ChaveTipoMovOrigem(QStringLiteral("O"), {texto("Num2"), texto("Tipo")});
    const QString codi = texto("Codi");
    DocumentoFornecedor d;
    // The extra "OC" argument goes to CodigoTerceiroColuna; a row for which it yields no code is
    // skipped.
    const std::optional<QString> credor =
        CodigoTerceiroColuna(ctx.destino, QStringLiteral("MovFornece"), QStringLiteral("Codigo"), codi,
                             TamCodFornece, LinhaStaging(TabelaOrigem, numRegisto), QStringLiteral("OC"));
    if (!credor)
        return Seguimento::Continua;
    d.codigo = *credor;
    // Set before LeDocumentoOrigem fills d from the row.
    d.valorZeroTomaTotal = false;
    LeDocumentoOrigem(origem, d);
    if (FaltaData(dataOrigem, d, TabelaOrigem, numRegisto))
        return Seguimento::Continua;

    TipoMovimento tipo;
    ResolveTipoMovimento(ctx.destino, chave, tipo);
    const DatasDocumento datas =
        ConverteDatasDocumento(dataOrigem, origem.Valor(QStringLiteral("Venc")), TabelaOrigem, numRegisto);

    if (!CompletaDocumento(d, tipo, datas, chave))
        return Seguimento::Continua;
    // The number is computed here but registered only inside the unit below. A row that
    // SerieNumera rejects, or that stops for a missing creditor, registers no number.
    const NumeroChave numero = NumeraDocumentoFornecedor(ctx.destino, ctx.staging, d, TabelaOrigem, codi, chave);
    if (!SerieNumera(ctx.destino, d.tipo, d.numero, d.data, QStringLiteral("MovFornece"),
                     LinhaStaging(TabelaOrigem, numRegisto)))
        return Seguimento::Continua;

    MostraEstado(QStringLiteral("Movimentos de Outros Credores -> ") + tipo.codigo + QStringLiteral(" // ") + d.data
                 + QStringLiteral(" // ") + d.numeroFor);

    // The supplier record is read before the unit opens, so stopping here leaves nothing half
    // written for this row.
    const std::optional<DadosFornecedor> dados = LeFornecedor(ctx.destino, d.codigo);
    if (!dados) {
        // This row and every later one stay for a run after the other
        // creditor exists; the documents written so far stay written.
        RelataFornecedorNaoEncontrado(d);
        ctx.janela.Mensagem(QStringLiteral("Vai ser cancelada operação para esta tabela"),
                            JanelaConversor::Icone::Informacao);
        RegistaParagem(ctx.Tabela,
                       QStringLiteral("o credor ") + d.codigo + QStringLiteral(" do documento nº ") + d.numeroFor
                           + QStringLiteral(" de ") + d.data + QStringLiteral(" (") + LinhaStaging(TabelaOrigem, numRegisto)
                           + QStringLiteral(") não existe nas fichas de fornecedores; esse documento e os seguintes "
                                            "não foram convertidos. Converta a linha \"")
                           + NomeLinhaTabelas(QStringLiteral("ForneceOC"))
                           + QStringLiteral("\" ou, se o credor faltar nos ficheiros DBF, acrescente-o e copie-os de "
                                            "novo; depois converta esta linha de novo."));
        // Termina ends the section, while the documents already committed stay in place.
        return Seguimento::Termina;
    }

    // The number key and the document commit together or not at all.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    OrigemConversao registo(TabelaOrigem, numRegisto);
    RegistaNumeroChave(ctx.destino, d.tipo, numero);
    RegistaDocumentoFornecedor(ctx.destino, ctx.staging, d, dados, TabelaOrigem, numRegisto);
    unidade.Confirma();
    return Seguimento::Continua;
}

} // namespace

void ConverteMovOutrosCredores(ContextoMovimentos &ctx)
{
    // The delete option removes exactly what this section recorded: after a
    // new staging copy the rows it converted before are "N" again.
    SeccaoMovimentos s;
    // Only unconverted rows with a non-blank Codi and a positive Valo are converted.
    s.passagens.push_back({TabelaOrigem, QString(), QStringLiteral("Convertido='N' and Codi<>'' And Valo>0"),
                           {QStringLiteral("Num1"), QStringLiteral("Tipo")}, ConverteDocumento});
    ExecutaSeccaoMovimentos(ctx, s);
}
