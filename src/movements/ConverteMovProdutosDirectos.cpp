#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/LinhasPorConverter.h"
#include "movements/PassosComuns.h"
#include "movements/PassosProdutos.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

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

// A key's lines of one calendar year are one document: the name under which
// the lines of its kinds and year are filed (a blank kind takes any).
QString Documento(const QString &num1, const QString &num2, const QString &num3, const QString &tipo,
                  const QString &ano)
{
    auto padrao = [](const QString &v) { return v.trimmed().isEmpty() ? QString() : v; };
    return ChaveLinhas({num1, padrao(num2), padrao(num3), padrao(tipo), ano});
}

void DocumentosDaLinha(const LinhaDaChave &l, QStringList &donos)
{
    const QDate d = LeData(l.data.trimmed());
    if (!d.isValid())
        return;
    const QString ano = d.toString(QStringLiteral("yyyy"));
    for (const QString &num2 : ValorEQualquer(l.num2))
        for (const QString &num3 : ValorEQualquer(l.num3))
            for (const QString &tipo : ValorEQualquer(l.tipo))
                donos << ChaveLinhas({l.num1, num2, num3, tipo, ano});
}

Seguimento ConverteLinha(ContextoMovimentos &ctx, LinhasPorConverter &porConverter, Registos &origem)
{
    const LinhaProdutoOrigem linha = LeLinhaProduto(origem);
    // Before the type, whose module the pass may change.
    if (FaltaDataLinha(linha))
        return Seguimento::Continua;

    const QString chave = ChaveTipoMovOrigem(QStringLiteral("P"), {linha.num3, linha.num2, linha.tipo});
    const QString numero = NumeroDocumento(linha.num1);
    const QString data = ConverteData(linha.data.trimmed(), TabelaOrigem, linha.numRegisto);
    const QString ano = data.left(4);

    TipoMovimento tipo;
    if (!TipoFixo(linha.num3, tipo))
        ResolveTipoMovimento(ctx.destino, chave, tipo);

    // A type of a party's module moves to stocks, lastingly, and is read
    // again once; one that still does not read as stocks is reported.
    bool corrigido = false;
    for (;;) {
        if (!tipo.Encontrado()) {
            EscreveRelatorio(QStringLiteral("Tipo Mov. não Encontrado-> ") + linha.descricao + QStringLiteral(" Nº ")
                             + numero + QStringLiteral(" de ") + data + QStringLiteral(" (") + chave + QLatin1Char(')'));
            return Seguimento::Continua;
        }
        MostraEstadoProduto(tipo.codigo, data, numero, linha.descricao);
        if (!ModuloDeTerceiros(tipo.modulo))
            break;
        if (corrigido) {
            EscreveRelatorio(QStringLiteral("Tipo Mov. sem Módulo ST-> ") + tipo.codigo + QStringLiteral(" (")
                             + tipo.modulo + QStringLiteral(") ") + linha.descricao + QStringLiteral(" Nº ") + numero
                             + QStringLiteral(" de ") + data + QStringLiteral(" (") + chave + QLatin1Char(')'));
            return Seguimento::Continua;
        }
        ctx.destino.Executa(QStringLiteral("Update TabTipoMov set Modulo='ST' where Codigo=?"), {tipo.codigo});
        ResolveTipoMovimento(ctx.destino, chave, tipo);
        corrigido = true;
    }

    // Each test that holds posts the lines of its kinds still unconverted; a
    // second call of the row finds them posted by the first. A key's lines of
    // one calendar year are one document, dated by its earliest line (the
    // first of them in date order): the source numbers afresh each year.
    struct Chamada {
        bool aplica;
        QString tipoOrigem;
    };
    const QString vazio = QStringLiteral("");
    const Chamada chamadas[] = {
        {linha.num3 == QLatin1String("9012"), vazio}, {linha.num3 == QLatin1String("9013"), vazio},
        {linha.num2 == QLatin1String("TF"), linha.tipo}, {linha.num2 == QLatin1String("RT"), linha.tipo},
        {linha.num2 == QLatin1String("DT"), linha.tipo}, {linha.num2 == QLatin1String("LD"), linha.tipo},
        {linha.num2 == QLatin1String("NP"), linha.tipo},
    };
    if (std::none_of(std::begin(chamadas), std::end(chamadas), [](const Chamada &c) { return c.aplica; }))
        return Seguimento::Continua;
    // The document's lines commit with their marks, or not at all.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    std::vector<int32_t> lancadas;
    std::unordered_set<int32_t> jaLancadas;
    for (const Chamada &c : chamadas) {
        if (!c.aplica)
            continue;
        LinhasEscolhidas escolhidas;
        for (int32_t n : porConverter.Linhas(Documento(linha.num1, linha.num2, linha.num3, c.tipoOrigem, ano)))
            if (!jaLancadas.count(n))
                escolhidas.numeros.push_back(n);
        QString numeroDoc = numero;
        QString terceiro = vazio;
        LancaMovProduto(ctx.staging, ctx.destino, tipo.codigo, numeroDoc, data, ano, terceiro, vazio, linha.num1,
                        linha.num2, linha.num3, linha.data, vazio, tipo.modulo, tipo.afectaCli, tipo.afectaFor,
                        tipo.afectaStk, c.tipoOrigem, false, false, false, 0, {}, &escolhidas);
        lancadas.insert(lancadas.end(), escolhidas.lancadas.begin(), escolhidas.lancadas.end());
        jaLancadas.insert(escolhidas.lancadas.begin(), escolhidas.lancadas.end());
    }
    unidade.Confirma();
    porConverter.Lancadas(lancadas);
    return Seguimento::Continua;
}

} // namespace

void ConverteMovProdutosDirectos(ContextoMovimentos &ctx)
{
    // Delete first through the recorded conversions: exactly the lines this
    // section posted are set back, and exactly their MovProduto rows removed.
    LinhasPorConverter porConverter(ctx.staging, DocumentosDaLinha);
    SeccaoMovimentos s;
    s.passagens.push_back({TabelaOrigem, QStringLiteral(" Where Convertido='N' and ") + Filtro,
                           Filtro + QStringLiteral(" and Convertido='N'"), {},
                           [&porConverter](ContextoMovimentos &c, Registos &origem) {
                               return ConverteLinha(c, porConverter, origem);
                           }});
    ExecutaSeccaoMovimentos(ctx, s);
}
