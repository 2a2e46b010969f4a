#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/Definicoes.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Registos.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaEncomendaFornecedor.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdPr16");

// An order number: trimmed, filled with "0" on the left to 10 (a longer one whole).
QString NumeroEncomenda(const QString &num1)
{
    int16_t largura = 10;
    QString zero = QStringLiteral("0");
    return TextoNaoNulo(PreencheTexto(num1.trimmed(), largura, zero, true));
}

Seguimento ConverteLinhaEncomenda(ContextoMovimentos &ctx, Registos &origem)
{
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    const QString forn = TextoOrigem(origem, QStringLiteral("Forn"));
    const QString num1 = TextoOrigem(origem, QStringLiteral("Num1"));
    const QString data = TextoOrigem(origem, QStringLiteral("Data"));

    const QString codigo = CodigoTerceiro(forn, TamCodFornece);
    const QString numEnc = NumeroEncomenda(num1);
    const QString dataPedido = ConverteData(data.trimmed(), TabelaOrigem, numRegisto);
    const QString ano = dataPedido.left(4);

    MostraEstado(QStringLiteral("Encomenda a Fornecedor -> ") + data + QStringLiteral(" // ") + num1
                 + QStringLiteral("    [") + forn + QStringLiteral("]  "));
    LancaEncomendaFornecedor(ctx.staging, ctx.destino, codigo, numEnc, dataPedido, ano, numRegisto);
    return Seguimento::Continua;
}

} // namespace

// The open lines of the supplier orders: each posted, with its order's header,
// by LancaEncomendaFornecedor, which also marks it. The delete option removes
// the orders and lines this section wrote and sets their rows back; orders the
// target holds from elsewhere stay.
void ConverteEncomendasFornecedores(ContextoMovimentos &ctx)
{
    const QString aberta = QStringLiteral("Convertido='N' and Num3='9026' and QSat<Quan");
    SeccaoMovimentos s;
    s.textoEliminacao = QStringLiteral("Eliminando Registos na Tabela de Encomendas a Fornecedores ...");
    s.passagens.push_back({TabelaOrigem, QStringLiteral(" Where ") + aberta + QStringLiteral(" "), aberta,
                           {QStringLiteral("Num1")}, ConverteLinhaEncomenda});
    ExecutaSeccaoMovimentos(ctx, s);
}
