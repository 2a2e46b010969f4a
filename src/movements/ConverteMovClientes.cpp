/*
 * Converts client document headers from ZdCl03 into MovCliente and posts each header's product
 * lines from ZdPr03 with it. ConverteMovClientes indexes the headers by Codi, Num1, Num2 and Num3,
 * then builds a LinhasPorConverter that files every line under the names of the headers that may
 * own it. ConverteDocumento asks that index for "T" plus the header's NumRegisto to decide whether
 * the header has lines, and for "P" plus the same NumRegisto to fetch them. The header, its
 * converted mark and its lines are written inside one UnidadeConversao. Only after Confirma
 * succeeds are the posted and refused line numbers passed back to the index. The index and the
 * header lookup live on ConverteMovClientes's stack and are captured by reference for the whole
 * run of the section.
 */
#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Definicoes.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/DocumentosDaChave.h"
#include "movements/LinhasPorConverter.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"
#include "posting/LancaMovTerceiro.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdCl03");

// True as soon as any MovCliente row has the same Tipo, Numero and Ano.
bool DocumentoExiste(Ligacao &destino, const QString &tipo, const QString &numero, const QString &ano)
{
    // No table hint: a document another session has not committed (and may
    // roll back) is no duplicate; the command's own are seen without it.
    return !destino
                .Preparado(QStringLiteral("Select NumRegisto from MovCliente Where Tipo=? and Numero=? and Ano=?"))
                .Consulta({tipo, numero, ano})
                .empty();
}

// Reads one amount column of the row as a Montante.
Montante Quantia(Registos &origem, const char *coluna)
{
    return Montante::DeVariant(origem.Valor(QLatin1String(coluna)));
}

Seguimento ConverteDocumento(ContextoMovimentos &ctx, LinhasPorConverter &porConverter, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    // The header's values as stored: the lines carry them so.
    const QString codi = texto("Codi");
    const QString num1 = texto("Num1");
    const QString num2 = texto("Num2");
    const QString num3 = texto("Num3");
    const QString dataOrigem = texto("Data");
    const QString descricao = texto("Desc");

    // Client keys use the "C" prefix with Num3, Num2 and Tipo in that order.
    const QString chave = ChaveTipoMovOrigem(QStringLiteral("C"), {num3, num2, texto("Tipo")});
    QString numero = NumeroDocumento(num1);
    // Before the type: a document that cannot be dated promotes nothing.
    if (FaltaDataDocumento(dataOrigem, codi, numero, TabelaOrigem, numRegisto))
        return Seguimento::Continua;
    // An empty result means no client code could be derived from Codi, and the row is skipped.
    const std::optional<QString> cliente =
        CodigoTerceiroColuna(ctx.destino, QStringLiteral("MovCliente"), QStringLiteral("Codigo"), codi, TamCodCliente,
                             LinhaStaging(TabelaOrigem, numRegisto));
    if (!cliente)
        return Seguimento::Continua;
    QString codigo = *cliente;

    TipoMovimento tipo;
    ResolveTipoMovimento(ctx.destino, chave, tipo);
    // The line test: a line of its client, kinds and number as stored, nearest its date.
    const QString dono = QString::number(numRegisto);
    // PromoveModulo runs before the found-type test below. Its lambda reports whether any
    // unconverted line was filed under "T" plus this header's NumRegisto.
    const bool temLinhas =
        PromoveModulo(ctx.destino, chave, tipo, QStringLiteral("CL"), QStringLiteral("FC"), QStringLiteral("MovCliente"),
                      [&] { return porConverter.Tem(QStringLiteral("T") + dono); });

    const DatasDocumento datas = ConverteDatasDocumento(dataOrigem, origem.Valor(QStringLiteral("Venc")), TabelaOrigem,
                                                        numRegisto);

    // A type that is still not found is reported with its key and number, and the row is skipped
    // without writing anything.
    if (!tipo.Encontrado()) {
        RelataTipoNaoEncontrado(chave, numero);
        return Seguimento::Continua;
    }

    MostraEstado(QStringLiteral("Movimentos de Clientes -> ") + tipo.codigo + QStringLiteral(" // ") + datas.data
                 + QStringLiteral(" // ") + numero + QStringLiteral("\r\n") + descricao);

    // Type, number and year only: the client is not compared.
    if (DocumentoExiste(ctx.destino, tipo.codigo, numero, datas.ano)) {
        EscreveRelatorio(QStringLiteral("Mov. Cliente REPETIDO -> ") + descricao + QLatin1Char('/') + numero
                         + QLatin1Char('/') + datas.data);
        return Seguimento::Continua;
    }

    QString contribuinte = texto("NCon").trimmed();
    // The four goods bands, their four VAT amounts and the total are each read as a Montante
    // before anything is written.
    const Montante valor1 = Quantia(origem, "Mer1"), valor2 = Quantia(origem, "Mer2");
    const Montante valor3 = Quantia(origem, "Mer3"), valor4 = Quantia(origem, "Mer4");
    const Montante iva1 = Quantia(origem, "Iva1"), iva2 = Quantia(origem, "Iva2");
    const Montante iva3 = Quantia(origem, "Iva3"), iva4 = Quantia(origem, "Iva4");
    const Montante total = Quantia(origem, "Valo");
    // The open balance is the total less what was paid: Valo 100 with Pago 40 gives a saldo of 60.
    const Montante saldo = total - Quantia(origem, "Pago");

    // The header, its mark and its lines commit together or not at all: a
    // document stopped half way is converted whole by a later run.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    OrigemConversao registo(TabelaOrigem, numRegisto);
    LancaMovCliente(ctx.destino, codigo, numero, datas.data, datas.ano, datas.dataVenc, contribuinte, tipo.codigo,
                    datas.condPag, tipo.modulo, tipo.afectaCli, texto("Obse").trimmed(), descricao.trimmed(),
                    QStringLiteral(""), valor1, valor2, valor3, valor4, iva1, iva2, iva3, iva4, total, saldo, false);
    // The mark is set inside the unit, so it is undone with the header if the unit is not
    // confirmed.
    MarcaConvertido(ctx.staging, TabelaOrigem, numRegisto);
    // Its lines: those of its client and number, of its kinds where it names them, nearest its date.
    LinhasEscolhidas linhas;
    if (temLinhas) {
        // The lines filed under "P" plus this NumRegisto are the ones this header is allowed to
        // post; LancaMovProduto records in linhas which of them it posted and which it refused.
        linhas.numeros = porConverter.Linhas(QStringLiteral("P") + dono);
        const QString cliFor = QStringLiteral("C");
        const QString vazio = QStringLiteral("");
        LancaMovProduto(ctx.staging, ctx.destino, tipo.codigo, numero, datas.data, datas.ano, codigo, cliFor, num1,
                        num2, num3, dataOrigem, codi, tipo.modulo, tipo.afectaCli, tipo.afectaFor, tipo.afectaStk,
                        vazio, false, false, false, 0, {}, &linhas);
    }
    // The index is told about posted and refused lines only after this commit, so an exception
    // thrown earlier leaves it as it was. A header without lines passes empty lists.
    unidade.Confirma();
    porConverter.Lancadas(linhas.lancadas);
    porConverter.Recusadas(linhas.recusadas);
    return Seguimento::Continua;
}

} // namespace

void ConverteMovClientes(ContextoMovimentos &ctx)
{
    // The same filter selects the indexed headers and the converted ones, so a line is only filed
    // under a header this section can convert.
    const QString documentos = QStringLiteral("Codi<>'' And Valo>0");
    const DocumentosDaChave mesmaChave(ctx.staging, TabelaOrigem,
                                       {QStringLiteral("Codi"), QStringLiteral("Num1"), QStringLiteral("Num2"),
                                        QStringLiteral("Num3")},
                                       documentos);
    LinhasPorConverter porConverter(ctx.staging, [&mesmaChave](const LinhaDaChave &l, QStringList &donos) {
        // The true argument goes to DonosDaLinhaCliente for every line of ZdPr03 the index reads.
        DonosDaLinhaCliente(mesmaChave, l, true, donos);
    });
    SeccaoMovimentos s;
    s.tabelasLinhas = {QStringLiteral("ZdPr03")};
    // Only unconverted headers with a non-blank Codi and a positive Valo are converted.
    s.passagens.push_back({TabelaOrigem, QString(), QStringLiteral("Convertido='N' and ") + documentos,
                           {QStringLiteral("Num1"), QStringLiteral("Tipo")},
                           [&porConverter](ContextoMovimentos &c, Registos &origem) {
                               return ConverteDocumento(c, porConverter, origem);
                           }});
    ExecutaSeccaoMovimentos(ctx, s);
}
