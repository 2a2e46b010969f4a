#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Definicoes.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/DocumentoFornecedor.h"
#include "movements/DocumentosDaChave.h"
#include "movements/LinhasPorConverter.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"
#include "posting/SerieNumera.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdFr03");

// The documents (key Codi, Num1, Num2) a line may go to: "P" + the NumRegisto
// of each that would post it (the document's kind is the line's Num3; a blank
// one takes any), and "T" + its supplier, number, kind and date as stored,
// the line test of a document of that date, when a document has that key (a
// client's line has none).
void DonosDaLinha(const DocumentosDaChave &documentos, const LinhaDaChave &l, QStringList &donos)
{
    for (const QString &num3 : ValorEQualquer(l.num3))
        if (const int32_t documento = documentos.DocumentoDaLinha({l.forn, l.num1, num3}, l.data))
            donos << QStringLiteral("P") + QString::number(documento);
    if (documentos.DocumentoDaLinha({l.forn, l.num1, l.num3}, l.data))
        donos << QStringLiteral("T") + ChaveLinhas({l.forn, l.num1, l.num3, l.data});
}

Seguimento ConverteDocumento(ContextoMovimentos &ctx, LinhasPorConverter &porConverter, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    // The header's values as stored: the lines carry them so.
    const QString codi = texto("Codi");
    const QString num1 = texto("Num1");
    const QString num2 = texto("Num2");
    const QString dataOrigem = texto("Data");

    const QString chave = ChaveTipoMovOrigem(QStringLiteral("F"), {num2, texto("Tipo")});
    DocumentoFornecedor d;
    const std::optional<QString> fornecedor =
        CodigoTerceiroColuna(ctx.destino, QStringLiteral("MovFornece"), QStringLiteral("Codigo"), codi, TamCodFornece,
                             LinhaStaging(TabelaOrigem, numRegisto));
    if (!fornecedor)
        return Seguimento::Continua;
    d.codigo = *fornecedor;
    LeDocumentoOrigem(origem, d);
    // Before the type: a document that cannot be dated promotes nothing.
    if (FaltaData(dataOrigem, d, TabelaOrigem, numRegisto))
        return Seguimento::Continua;

    TipoMovimento tipo;
    ResolveTipoMovimento(ctx.destino, chave, tipo);
    // A document has lines when one is of its own date; it then takes those of
    // its supplier, number and kind that are nearest its date (billing lines
    // are dated apart from their header, and numbers start afresh each year).
    const bool temLinhas =
        PromoveModulo(ctx.destino, chave, tipo, QStringLiteral("FO"), QStringLiteral("FF"), QStringLiteral("MovFornece"),
                      [&] { return porConverter.Tem(QStringLiteral("T") + ChaveLinhas({codi, num1, num2, dataOrigem})); });

    const DatasDocumento datas =
        ConverteDatasDocumento(dataOrigem, origem.Valor(QStringLiteral("Venc")), TabelaOrigem, numRegisto);

    if (!CompletaDocumento(d, tipo, datas, chave))
        return Seguimento::Continua;
    const NumeroChave numero = NumeraDocumentoFornecedor(ctx.destino, ctx.staging, d, TabelaOrigem, codi, chave);
    if (!SerieNumera(ctx.destino, d.tipo, d.numero, d.data, QStringLiteral("MovFornece"),
                     LinhaStaging(TabelaOrigem, numRegisto)))
        return Seguimento::Continua;

    MostraEstado(QStringLiteral("Movimentos de Fornecedores -> ") + tipo.codigo + QStringLiteral(" // ") + d.data
                 + QStringLiteral(" // ") + d.numeroFor + QStringLiteral("\r\n") + d.observaExt);

    // The document, its series step, its mark and its lines commit together
    // or not at all: a document stopped half way is converted whole by a later run.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    OrigemConversao registo(TabelaOrigem, numRegisto);
    RegistaNumeroChave(ctx.destino, d.tipo, numero);
    const std::optional<DadosFornecedor> dados = LeFornecedor(ctx.destino, d.codigo);
    if (!dados)
        RelataFornecedorNaoEncontrado(d);
    RegistaDocumentoFornecedor(ctx.destino, ctx.staging, d, dados, TabelaOrigem, numRegisto);
    LinhasEscolhidas linhas;
    if (temLinhas) {
        linhas.numeros = porConverter.Linhas(QStringLiteral("P") + QString::number(numRegisto));
        const QString cliFor = QStringLiteral("F");
        const QString vazio = QStringLiteral("");
        LancaMovProduto(ctx.staging, ctx.destino, tipo.codigo, d.numero, d.data, d.ano, d.codigo, cliFor, num1, vazio,
                        num2, dataOrigem, codi, tipo.modulo, tipo.afectaCli, tipo.afectaFor, tipo.afectaStk, vazio,
                        false, false, false, 0, {}, &linhas);
    }
    unidade.Confirma();
    porConverter.Lancadas(linhas.lancadas);
    porConverter.Recusadas(linhas.recusadas);
    return Seguimento::Continua;
}

} // namespace

void ConverteMovFornecedores(ContextoMovimentos &ctx)
{
    // Delete first removes exactly what this section converted (its documents
    // with their lines, and sets back their staging rows): the other
    // creditors' documents and the stock lines other rows wrote stay.
    const QString documentos = QStringLiteral("Codi<>'' And Valo>0");
    // The lines carry the document's kind (Num2) in their Num3.
    const DocumentosDaChave mesmaChave(ctx.staging, TabelaOrigem,
                                       {QStringLiteral("Codi"), QStringLiteral("Num1"), QStringLiteral("Num2")},
                                       documentos);
    LinhasPorConverter porConverter(ctx.staging, [&mesmaChave](const LinhaDaChave &l, QStringList &donos) {
        DonosDaLinha(mesmaChave, l, donos);
    });
    SeccaoMovimentos s;
    s.tabelasLinhas = {QStringLiteral("ZdPr03")};
    s.passagens.push_back({TabelaOrigem, QString(), QStringLiteral("Convertido='N' and ") + documentos,
                           {QStringLiteral("Num1"), QStringLiteral("Tipo")},
                           [&porConverter](ContextoMovimentos &c, Registos &origem) {
                               return ConverteDocumento(c, porConverter, origem);
                           }});
    ExecutaSeccaoMovimentos(ctx, s);
}
