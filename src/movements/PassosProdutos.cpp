/*
 * Reads the ZdPr03 columns that every product line pass needs, shows a line's status text and
 * reports a line that has no date. LeLinhaProduto fills a LinhaProdutoOrigem, which the other two
 * steps then use.
 */
#include "movements/PassosProdutos.h"

#include "common/CamposOrigem.h"
#include "common/Relatorio.h"
#include "db/Registos.h"

LinhaProdutoOrigem LeLinhaProduto(Registos &origem)
{
    LinhaProdutoOrigem l;
    // NumRegisto is read directly; the text columns go through TextoOrigem.
    l.numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    l.num1 = TextoOrigem(origem, QStringLiteral("Num1"));
    l.num2 = TextoOrigem(origem, QStringLiteral("Num2"));
    l.num3 = TextoOrigem(origem, QStringLiteral("Num3"));
    l.tipo = TextoOrigem(origem, QStringLiteral("Tipo"));
    l.data = TextoOrigem(origem, QStringLiteral("Data"));
    l.descricao = TextoOrigem(origem, QStringLiteral("Desc"));
    return l;
}

void MostraEstadoProduto(const QString &tipo, const QString &data, const QString &numero, const QString &descricao)
{
    MostraEstado(QStringLiteral("Movimentos de Produtos -> ") + tipo + QStringLiteral(" // ") + data
                 + QStringLiteral(" // ") + numero + QStringLiteral("   [") + descricao + QStringLiteral("]  "));
}

bool FaltaDataLinha(const LinhaProdutoOrigem &linha)
{
    // A whitespace-only date counts as missing. The report gives the trimmed Num1 as the number
    // and always names ZdPr03.
    if (!linha.data.trimmed().isEmpty())
        return false;
    EscreveRelatorio(QStringLiteral("Movimento de Produtos sem Data-> ") + linha.descricao + QStringLiteral(" nº ")
                     + linha.num1.trimmed() + QStringLiteral(" (ZdPr03, NumRegisto ") + QString::number(linha.numRegisto)
                     + QLatin1Char(')'));
    return true;
}
