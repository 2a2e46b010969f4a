#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "movements/PassosComuns.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"
#include "posting/RegistosConvertidos.h"

#include <algorithm>
#include <iterator>

namespace {

const QString TabelaOrigem = QStringLiteral("ZdPr03");

// The source's lines of no client or supplier document: delivery notes
// (9005, 9009) and works issues (9006) have passes of their own.
const QString Filtro = QStringLiteral("Num1<>'' AND NUM3<>'9005' AND NUM3<>'9006' AND NUM3<>'9009'");

// Two kinds go under fixed types, without a look-up.
bool TipoFixo(const QString &num3, TipoMovimento &tipo)
{
    if (num3 != QLatin1String("9012") && num3 != QLatin1String("9013"))
        return false;
    tipo.codigo = num3 == QLatin1String("9012") ? QStringLiteral("TFC") : QStringLiteral("DTF");
    tipo.modulo = QStringLiteral("ST");
    tipo.afectaStk = num3 == QLatin1String("9012") ? QStringLiteral("S+") : QStringLiteral("S-");
    tipo.afectaCli = tipo.afectaFor = tipo.afectaBan = tipo.afectaCaixa = QStringLiteral("NA");
    tipo.afectaIva = 0;
    return true;
}

bool ModuloDeTerceiros(const QString &modulo)
{
    return modulo == QLatin1String("CL") || modulo == QLatin1String("FC") || modulo == QLatin1String("FO")
           || modulo == QLatin1String("FF");
}

// A day/month/year text as "yyyy-mm-dd"; an empty date stays empty (its
// lines are posted without one), any other text that is no date ends the
// command naming the row.
QString DataDaLinha(const QString &data, int32_t numRegisto)
{
    const QString texto = data.trimmed();
    return texto.isEmpty() ? QStringLiteral("") : ConverteData(texto, TabelaOrigem, numRegisto);
}

Seguimento ConverteLinha(ContextoMovimentos &ctx, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const int32_t numRegisto = origem.Valor(QStringLiteral("NumRegisto")).toInt();
    // As stored: the posting finds the document's lines by them.
    const QString num1 = texto("Num1");
    const QString num2 = texto("Num2");
    const QString num3 = texto("Num3");
    const QString tipoOrigem = texto("Tipo");
    const QString dataOrigem = texto("Data");
    const QString descricao = texto("Desc");

    const QString chave = ChaveTipoMovOrigem(QStringLiteral("P"), {num3, num2, tipoOrigem});
    const QString numero = NumeroDocumento(num1);
    const QString data = DataDaLinha(dataOrigem, numRegisto);
    const QString ano = TextoNaoNulo(data.left(4));

    TipoMovimento tipo;
    if (!TipoFixo(num3, tipo))
        ResolveTipoMovimento(ctx.destino, chave, tipo);

    // A type of a party's module moves to stocks, lastingly, and is read
    // again once; one that still does not read as stocks is reported.
    bool corrigido = false;
    for (;;) {
        if (!tipo.Encontrado()) {
            EscreveRelatorio(QStringLiteral("Tipo Mov. não Encontrado-> ") + descricao + QStringLiteral(" Nº ") + numero
                             + QStringLiteral(" de ") + data + QStringLiteral(" (") + chave + QLatin1Char(')'));
            return Seguimento::Continua;
        }
        MostraEstado(QStringLiteral("Movimentos de Produtos -> ") + tipo.codigo + QStringLiteral(" // ") + data
                     + QStringLiteral(" // ") + numero + QStringLiteral("   [") + descricao + QStringLiteral("]  "));
        if (!ModuloDeTerceiros(tipo.modulo))
            break;
        if (corrigido) {
            EscreveRelatorio(QStringLiteral("Tipo Mov. sem Módulo ST-> ") + tipo.codigo + QStringLiteral(" (")
                             + tipo.modulo + QStringLiteral(") ") + descricao + QStringLiteral(" Nº ") + numero
                             + QStringLiteral(" de ") + data + QStringLiteral(" (") + chave + QLatin1Char(')'));
            return Seguimento::Continua;
        }
        ctx.destino.Executa(QStringLiteral("Update TabTipoMov set Modulo='ST' where Codigo=?"), {tipo.codigo});
        ResolveTipoMovimento(ctx.destino, chave, tipo);
        corrigido = true;
    }

    // Each test that holds posts the lines of its kinds still unconverted; a
    // second call of the row finds them posted by the first.
    struct Chamada {
        bool aplica;
        QString tipoOrigem;
    };
    const QString vazio = QStringLiteral("");
    const Chamada chamadas[] = {
        {num3 == QLatin1String("9012"), vazio}, {num3 == QLatin1String("9013"), vazio},
        {num2 == QLatin1String("TF"), tipoOrigem}, {num2 == QLatin1String("RT"), tipoOrigem},
        {num2 == QLatin1String("DT"), tipoOrigem}, {num2 == QLatin1String("LD"), tipoOrigem},
        {num2 == QLatin1String("NP"), tipoOrigem},
    };
    if (std::none_of(std::begin(chamadas), std::end(chamadas), [](const Chamada &c) { return c.aplica; }))
        return Seguimento::Continua;
    // The document's lines commit with their marks, or not at all.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    for (const Chamada &c : chamadas) {
        if (!c.aplica)
            continue;
        QString numeroDoc = numero;
        QString terceiro = vazio;
        LancaMovProduto(ctx.staging, ctx.destino, tipo.codigo, numeroDoc, data, ano, terceiro, vazio, num1, num2,
                        num3, dataOrigem, vazio, tipo.modulo, tipo.afectaCli, tipo.afectaFor, tipo.afectaStk,
                        c.tipoOrigem, false, false, false, 0);
    }
    unidade.Confirma();
    return Seguimento::Continua;
}

} // namespace

void ConverteMovProdutosDirectos(ContextoMovimentos &ctx)
{
    // Delete first through the recorded conversions: exactly the lines this
    // section posted are set back, and exactly their MovProduto rows removed.
    SeccaoMovimentos s;
    s.passagens.push_back({TabelaOrigem, QStringLiteral(" Where Convertido='N' and ") + Filtro,
                           Filtro + QStringLiteral(" and Convertido='N'"), {}, ConverteLinha});
    ExecutaSeccaoMovimentos(ctx, s);
}
