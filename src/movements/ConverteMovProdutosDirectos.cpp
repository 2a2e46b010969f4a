#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/LinhasPorConverter.h"
#include "movements/PassosComuns.h"
#include "movements/PassosProdutos.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"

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

bool KindDeNum3(const QString &num3)
{
    return num3 == QLatin1String("9012") || num3 == QLatin1String("9013");
}

bool KindDeNum2(const QString &num2)
{
    for (const char *k : {"TF", "RT", "DT", "LD", "NP"})
        if (num2 == QLatin1String(k))
            return true;
    return false;
}

// The documents a line may be posted with: a 9012 or 9013 row's takes the
// lines of its number, Num3 and Num2 (a blank one, any), whatever their Tipo;
// a row of one of the five Num2 kinds takes those of its number and Num2, and
// of its Num3 and Tipo (a blank one, any). The server compares them without
// regard to case or trailing blanks. `proprios`: the names of the line's own
// values; else those a row with a blank kind asks for.
void DocumentosDaLinha(const LinhaDaChave &l, bool proprios, QStringList &donos)
{
    const QDate d = LeData(l.data.trimmed());
    if (!d.isValid())
        return;
    const QString ano = d.toString(QStringLiteral("yyyy"));
    auto valores = [proprios](const QString &v) {
        return proprios ? QStringList{v} : ValorEQualquer(v);
    };
    if (KindDeNum3(ChaveComoBD(l.num3)))
        for (const QString &num2 : valores(l.num2))
            donos << ChaveLinhas({l.num1, num2, l.num3, QString(), ano});
    if (KindDeNum2(ChaveComoBD(l.num2)))
        for (const QString &num3 : valores(l.num3))
            for (const QString &tipo : valores(l.tipo))
                donos << ChaveLinhas({l.num1, l.num2, num3, tipo, ano});
}

// The rows that may ask for lines of other kinds than their own: a 9012 or
// 9013 row of a blank Num2, a row of the five Num2 kinds of a blank Num3 or
// Tipo (a Null reads as blank).
const QString FiltroPedidos = QStringLiteral(
    "((Num3='9012' or Num3='9013') and (Num2='' or Num2 is null))"
    " or ((Num2='TF' or Num2='RT' or Num2='DT' or Num2='LD' or Num2='NP')"
    " and (Num3='' or Num3 is null or Tipo='' or Tipo is null))");

// The documents a line asks for as a row of the section: those of its calls.
void PedidosDaLinha(const LinhaDaChave &l, QStringList &pedidos)
{
    const QDate d = LeData(l.data.trimmed());
    if (!d.isValid())
        return;
    const QString ano = d.toString(QStringLiteral("yyyy"));
    // The row reads a Null column as empty text.
    auto lido = [](const QString &v) { return v == LinhasPorConverter::SemValor ? QString() : v; };
    const QString num1 = lido(l.num1), num2 = lido(l.num2), num3 = lido(l.num3), tipo = lido(l.tipo);
    if (KindDeNum3(num3))
        pedidos << Documento(num1, num2, num3, QString(), ano);
    if (KindDeNum2(num2))
        pedidos << Documento(num1, num2, num3, tipo, ano);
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
        QString documento;
        std::vector<int32_t> linhas;
    };
    const QString vazio = QStringLiteral("");
    // Of the seven tests (9012, 9013; TF, RT, DT, LD, NP) one of Num3's and
    // one of Num2's may hold, the Num3 call first.
    Chamada chamadas[] = {{KindDeNum3(linha.num3), vazio, {}, {}}, {KindDeNum2(linha.num2), linha.tipo, {}, {}}};
    bool algumaLinha = false;
    for (Chamada &c : chamadas) {
        if (!c.aplica)
            continue;
        c.documento = Documento(linha.num1, linha.num2, linha.num3, c.tipoOrigem, ano);
        c.linhas = porConverter.Linhas(c.documento);
        algumaLinha |= !c.linhas.empty();
    }
    // The document's later rows: posted, or refused, by its first.
    if (!algumaLinha)
        return Seguimento::Continua;
    try {
        // The document's lines commit with their marks, or not at all.
        UnidadeConversao unidade(ctx.destino, &ctx.staging);
        LinhasEscolhidas feitas;
        std::unordered_set<int32_t> tentadas;
        for (Chamada &c : chamadas) {
            if (!c.aplica)
                continue;
            // A line the row's first call tried is not tried again by its second.
            LinhasEscolhidas escolhidas;
            for (int32_t n : c.linhas)
                if (!tentadas.count(n))
                    escolhidas.numeros.push_back(n);
            QString numeroDoc = numero;
            QString terceiro = vazio;
            LancaMovProduto(ctx.staging, ctx.destino, tipo.codigo, numeroDoc, data, ano, terceiro, vazio, linha.num1,
                            linha.num2, linha.num3, linha.data, vazio, tipo.modulo, tipo.afectaCli, tipo.afectaFor,
                            tipo.afectaStk, c.tipoOrigem, false, false, false, 0, {}, &escolhidas);
            for (const std::vector<int32_t> *v : {&escolhidas.lancadas, &escolhidas.recusadas})
                tentadas.insert(v->begin(), v->end());
            feitas.lancadas.insert(feitas.lancadas.end(), escolhidas.lancadas.begin(), escolhidas.lancadas.end());
            feitas.recusadas.insert(feitas.recusadas.end(), escolhidas.recusadas.begin(), escolhidas.recusadas.end());
        }
        unidade.Confirma();
        porConverter.Lancadas(feitas.lancadas);
        porConverter.Recusadas(feitas.recusadas);
    } catch (const ErroBD &e) {
        // A value out of range undid the document, and its row names it: its
        // later rows leave it for the next run.
        if (e.EhExcesso())
            for (const Chamada &c : chamadas)
                if (c.aplica)
                    porConverter.Abandona(c.documento);
        throw;
    }
    return Seguimento::Continua;
}

} // namespace

void ConverteMovProdutosDirectos(ContextoMovimentos &ctx)
{
    // Delete first through the recorded conversions: exactly the lines this
    // section posted are set back, and exactly their MovProduto rows removed.
    LinhasPorConverter porConverter(
        ctx.staging, [](const LinhaDaChave &l, QStringList &donos) { DocumentosDaLinha(l, true, donos); },
        {FiltroPedidos, PedidosDaLinha,
         [](const LinhaDaChave &l, QStringList &donos) { DocumentosDaLinha(l, false, donos); }});
    SeccaoMovimentos s;
    s.passagens.push_back({TabelaOrigem, QStringLiteral(" Where Convertido='N' and ") + Filtro,
                           Filtro + QStringLiteral(" and Convertido='N'"), {},
                           [&porConverter](ContextoMovimentos &c, Registos &origem) {
                               return ConverteLinha(c, porConverter, origem);
                           }});
    ExecutaSeccaoMovimentos(ctx, s);
}
