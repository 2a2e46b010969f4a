#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/Definicoes.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/DocumentosDaChave.h"
#include "movements/LinhasPorConverter.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"
#include "posting/LancaMovTerceiro.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdPr10");

Seguimento ConverteGuia(ContextoMovimentos &ctx, LinhasPorConverter &porConverter, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    // As stored: the lines carry them so.
    const QString codi = texto("Codi");
    const QString num1 = texto("Num1");
    const QString num2 = texto("Num2");
    const QString num3 = texto("Num3");
    const QString dataOrigem = texto("Data");
    const QString descricao = texto("Desc");

    QString numero = NumeroDocumento(num1);

    MostraEstado(QStringLiteral("Guias -> ") + dataOrigem + QStringLiteral(" // ") + num1 + QStringLiteral("    [")
                 + descricao + QStringLiteral("]  "));

    const bool guia = num3 == QLatin1String("9005");
    if (!guia && num3 != QLatin1String("9009"))
        return Seguimento::Continua;
    // A note without a date has no year to be numbered in, and its lines are
    // found by it: it waits, named, for its date to be mended.
    if (FaltaDataDocumento(dataOrigem, codi, numero, TabelaOrigem, numRegisto))
        return Seguimento::Continua;
    const std::optional<QString> cliente =
        CodigoTerceiroColuna(ctx.destino, QStringLiteral("MovCliente"), QStringLiteral("Codigo"), codi, TamCodCliente,
                             LinhaStaging(TabelaOrigem, numRegisto));
    if (!cliente)
        return Seguimento::Continua;
    QString codigo = *cliente;
    const QString data = ConverteData(dataOrigem.trimmed(), TabelaOrigem, numRegisto);
    const QString ano = data.left(4);

    // The lines of its client, kinds and number that are nearest its date.
    LinhasEscolhidas linhas{porConverter.Linhas(QStringLiteral("P") + QString::number(numRegisto)), {}, {}};
    const QString na = QStringLiteral("NA");
    const QString cliFor = QStringLiteral("C");
    const QString vazio = QStringLiteral("");
    // The note's lines, its document and its mark commit together.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    OrigemConversao registo(TabelaOrigem, numRegisto);
    if (guia) {
        const QString tipo = QStringLiteral("GR+");
        const QString modulo = QStringLiteral("FC");
        LancaMovProduto(ctx.staging, ctx.destino, tipo, numero, data, ano, codigo, cliFor, num1, num2, num3,
                        dataOrigem, codi, modulo, na, na, QStringLiteral("S+"), vazio, true, false, false, 0, {},
                        &linhas);
        const Montante z;
        const Montante total = Montante::DeVariant(origem.Valor(QStringLiteral("Valo")));
        QString contribuinte = vazio;
        LancaMovCliente(ctx.destino, codigo, numero, data, ano, data, contribuinte, tipo, 0, modulo, na, vazio,
                        descricao.trimmed(), vazio, z, z, z, z, z, z, z, z, total, total, false);
    } else {
        LancaMovProduto(ctx.staging, ctx.destino, QStringLiteral("GR-"), numero, data, ano, codigo, cliFor, num1, num2,
                        num3, dataOrigem, codi, QStringLiteral("ST"), na, na, QStringLiteral("S-"), vazio, true, false,
                        false, 0, {}, &linhas);
    }
    MarcaConvertido(ctx.staging, TabelaOrigem, numRegisto);
    unidade.Confirma();
    porConverter.Lancadas(linhas.lancadas);
    porConverter.Recusadas(linhas.recusadas);
    return Seguimento::Continua;
}

} // namespace

// Delete first removes the notes, lines and history copies this section
// recorded, and sets back exactly their staging rows: lines of kind 9005 or
// 9009 that another pass posted stay as that pass left them.
void ConverteGuiasRemessa(ContextoMovimentos &ctx)
{
    // The notes and returns, converted or not, that share a client, kinds and number.
    const DocumentosDaChave mesmaChave(ctx.staging, TabelaOrigem,
                                       {QStringLiteral("Codi"), QStringLiteral("Num1"), QStringLiteral("Num2"),
                                        QStringLiteral("Num3")},
                                       QStringLiteral("Num3='9005' or Num3='9009'"));
    // A note has no line test.
    LinhasPorConverter porConverter(ctx.staging, [&mesmaChave](const LinhaDaChave &l, QStringList &donos) {
        DonosDaLinhaCliente(mesmaChave, l, false, donos);
    });
    SeccaoMovimentos s;
    s.textoEliminacao = QStringLiteral("Eliminando Registos na Tabela de Guias ...");
    s.tabelasLinhas = {QStringLiteral("ZdPr03")};
    s.passagens.push_back({TabelaOrigem, QStringLiteral(" Where Convertido='N' "), QStringLiteral("Convertido='N'"),
                           {QStringLiteral("Num1")}, [&porConverter](ContextoMovimentos &c, Registos &origem) {
                               return ConverteGuia(c, porConverter, origem);
                           }});
    ExecutaSeccaoMovimentos(ctx, s);
}
