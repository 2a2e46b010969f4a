#include "master/Seccoes.h"

#include "common/AcessoDados.h"
#include "common/CodigoDestino.h"
#include "common/Definicoes.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/CodigosRecodificados.h"

#include <QDate>

#include <vector>

namespace {

const QString Apostrofo = QStringLiteral("'");
const QString Acento = QStringLiteral("´");

struct LinhaMapaIva {
    std::vector<int> taxasOrigem;
    const char *tabVenda;
    int taxaVenda;
    const char *tabCompra;
    int taxaCompra;
};

// The sale side keeps four codes only (0, 5, 10, 18) whatever the source rate
// within the row; only the purchase side carries 6, 13 and 23.
const LinhaMapaIva MapaIva[] = {
    {{0}, "01", 0, "05", 0},
    {{4, 5}, "02", 5, "06", 5},
    {{6}, "02", 5, "10", 6},
    {{8, 9, 10}, "03", 10, "07", 10},
    {{12, 13}, "03", 10, "11", 13},
    {{14, 15, 16, 18}, "04", 18, "08", 18},
    {{17, 19, 20, 21, 23}, "04", 18, "12", 23},
};

const LinhaMapaIva *ProcuraMapaIva(Montante taxa)
{
    for (const LinhaMapaIva &l : MapaIva)
        for (int t : l.taxasOrigem)
            if (taxa == Montante(t))
                return &l;
    return nullptr;
}

bool SoDigitos(const QString &texto)
{
    if (texto.isEmpty())
        return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The market's rate in the column named by the product's rate index. The index
// becomes part of a column name, so only digits are let through.
Montante TaxaDoMercado(Ligacao &staging, const QString &ttiva, const QString &mercado, const QString &codigo)
{
    const QString indice = AparaBrancos(ttiva);
    if (!SoDigitos(indice))
        throw ErroBD(ErrosBD::CampoInexistente,
                     QStringLiteral("Índice de taxa de IVA inválido (TTiva = \"") + ttiva
                         + QStringLiteral("\") no Produto -> ") + codigo);
    return Montante::DeVariant(LeValorCampo(staging, QStringLiteral("ZdTb09"), QStringLiteral("Taxa") + indice,
                                            mercado, QStringLiteral("Codi"), true));
}

// The product's VAT rate from its supplier's market and its rate index, mapped
// to the target's sale and purchase codes and rates.
void DeterminaTaxaIva(Ligacao &staging, Registos &origem, Registos &novo, const QString &codigo)
{
    Montante taxa;
    bool encontrou = false;

    const QString forn = TextoOrigem(origem, QStringLiteral("Forn"));
    const QString ttiva = TextoOrigem(origem, QStringLiteral("TTiva"));
    const QString mercado = LeValorSQL(staging,
                                       QStringLiteral("Select TIVA from ZdFr01 where Codi=") + Dialecto::Literal(forn)
                                           + QStringLiteral(" order by NumRegisto"),
                                       QStringLiteral("TIVA"), false)
                                .toString();

    if (!ttiva.isEmpty() && !mercado.isEmpty()) {
        taxa = TaxaDoMercado(staging, ttiva, mercado, codigo);
    } else if (!ttiva.isEmpty()) {
        const QString defeito = LeValorSQL(staging, QStringLiteral("Select Codi from ZdTb09 where Taxa4=14 order by NumRegisto"),
                                           QStringLiteral("Codi"), false)
                                    .toString();
        if (!AparaBrancos(defeito).isEmpty())
            taxa = TaxaDoMercado(staging, ttiva, defeito, codigo);
        else
            EscreveRelatorio(QStringLiteral("Produto ") + codigo
                             + QStringLiteral(" sem Mercado definido. Ficou com taxa de IVA ") + taxa.ParaTexto()
                             + QStringLiteral("%"));
    } else {
        EscreveRelatorio(QStringLiteral("Produto sem Taxa de IVA  -> ") + codigo);
    }

    if (const LinhaMapaIva *l = ProcuraMapaIva(taxa)) {
        novo.DefineValor(QStringLiteral("IvaTabVenda"), QString::fromLatin1(l->tabVenda));
        novo.DefineValor(QStringLiteral("IvaTaxaVenda"), l->taxaVenda);
        novo.DefineValor(QStringLiteral("IvaTabCompra"), QString::fromLatin1(l->tabCompra));
        novo.DefineValor(QStringLiteral("IvaTaxaCompra"), l->taxaCompra);
        encontrou = true;
    }
    if (!encontrou)
        EscreveRelatorio(QStringLiteral("Produtos -> Taxa de IVA não Encontrada ") + taxa.ParaTexto()
                         + QStringLiteral(" Produto -> ") + codigo);
}

// The target code that the group and family sections left in Equivalencia;
// "000" when there is none.
QString Equivalencia(Ligacao &staging, const QString &tabela, const QString &condicao)
{
    const QString sql = QStringLiteral("Select ")
                        + staging.dialecto().IsNull(QStringLiteral("Equivalencia"), QStringLiteral("''"))
                        + QStringLiteral(" as MCampo from ") + tabela + QStringLiteral(" where ") + condicao
                        + QStringLiteral(" order by NumRegisto");
    const QString valor = LeValorSQL(staging, sql, QStringLiteral("MCampo"), false).toString();
    return AparaBrancos(valor).isEmpty() ? QStringLiteral("000") : valor;
}

// Its first 3 characters, as many as the column holds in the target's code
// page (a "´" takes two bytes under UTF-8): cut as it is stored.
QString Unidade(Registos &origem, const QString &coluna, const PaginaServidor &pagina)
{
    return pagina.Inicio(SubstituiCaracter(AparaBrancos(TextoOrigem(origem, coluna)), Apostrofo, Acento), 3);
}

void CopiaMontante(Registos &origem, Registos &novo, const QString &colunaOrigem, const QString &colunaDestino)
{
    novo.DefineValor(colunaDestino, Montante::DeVariant(origem.Valor(colunaOrigem)).ParaVariant());
}

// The product's supplier as stored: the source code filled to the suppliers'
// setting, which a longer code raises; as it stands when the setting is off.
QString ForneceExterno(const QString &forn, int16_t &largura)
{
    if (largura <= 0)
        return forn;
    QString enche = QStringLiteral("0");
    return PreencheTexto(forn, largura, enche);
}

void PreencheProduto(ContextoMestre &ctx, Registos &o, Registos &n, const QString &codigo)
{
    const auto zero = QVariant(0);
    const auto vazio = QVariant(QString());
    auto define = [&n](const char *coluna, const QVariant &valor) { n.DefineValor(QLatin1String(coluna), valor); };
    auto copia = [&](const char *colunaOrigem, const char *colunaDestino) {
        CopiaMontante(o, n, QLatin1String(colunaOrigem), QLatin1String(colunaDestino));
    };

    const QString grup = TextoOrigem(o, QStringLiteral("Grup"));
    const QString subg = TextoOrigem(o, QStringLiteral("SubG"));
    const QString forn = TextoOrigem(o, QStringLiteral("Forn"));

    define("Descricao", SubstituiCaracter(TextoOrigem(o, QStringLiteral("Nome")), Apostrofo, Acento));
    define("DescricaoAgeMar", TextoOrigem(o, QStringLiteral("Refe")));
    define("Situacao", QStringLiteral("A"));
    define("Servico", zero);
    define("Portes", zero);
    define("Grupo", Equivalencia(ctx.staging, QStringLiteral("ZdTb10"),
                                 QStringLiteral("Codi=") + Dialecto::Literal(grup)));
    // A family is known only under its own group.
    define("Familia", Equivalencia(ctx.staging, QStringLiteral("ZdTb11"),
                                   QStringLiteral("Codi=") + Dialecto::Literal(grup) + QStringLiteral(" and Coda=")
                                       + Dialecto::Literal(subg)));
    define("SubFamilia", QStringLiteral("000"));
    define("ForneceExterno", ForneceExterno(forn, TamCodFornece));
    define("CodigoproForneceExterno", codigo);
    copia("Comp", "UltPrecoCompra");
    copia("Cust", "UltPrecoCusto");
    define("UltPrecoFactura", zero);
    copia("CMed", "PrecoMedioCusto");
    define("UnidadeCompra", Unidade(o, QStringLiteral("UniC"), ctx.destino.Pagina()));
    define("UnidadeVenda", Unidade(o, QStringLiteral("UniV"), ctx.destino.Pagina()));
    for (int i = 1; i <= 4; ++i)
        CopiaMontante(o, n, QStringLiteral("Vend%1").arg(i), QStringLiteral("PrecoVenda%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        CopiaMontante(o, n, QStringLiteral("Marg%1").arg(i), QStringLiteral("Margem%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        n.DefineValor(QStringLiteral("DescontoCompra%1").arg(i), zero);
    for (int i = 1; i <= 3; ++i)
        n.DefineValor(QStringLiteral("DescontoVenda%1").arg(i), zero);
    DeterminaTaxaIva(ctx.staging, o, n, codigo);
    define("ActualizaPreco", o.Valor(QStringLiteral("CalMg")));
    define("ActualizaTudo", 1);
    define("ActualizaPorUPCusto", zero);
    define("ActualizaPorPMC", 1);
    copia("SMax", "StkMaximo");
    copia("SMin", "StkMinimo");
    copia("SEco", "StkPontoEncomenda");
    define("VendedorHabitual", QStringLiteral("01"));
    define("DespesaUnidade", zero);
    define("Observa", vazio);
    define("CtrlExistencia", zero);
    define("PropoeDespesa", zero);
    define("DespesaUnidadePerc", zero);
    define("DespValor", zero);
    define("DespPercent", zero);
    define("ConverteUnidade", zero);
    define("ConverteUnidadeVal", zero);
    define("Foto", vazio);
    define("QtyConverteEtiquetas", zero);
    define("UltPrecoCompraCIva", zero);
    define("DataUltCompra", vazio);
    define("DataUltVenda", vazio);
    define("TaxaIRS", zero);
    define("ImpCopa", zero);
    define("OrderEtiquetas", vazio);
    define("LocalizacaoVirtual", vazio);
    define("AdicionaOutrosImpostosAoValorDasVendas", zero);
    define("PrecoActualizado", zero);
    define("Template", zero);
    define("TemplateDescricao", vazio);
    define("ValorImposto", zero);
    define("Pesagem", zero);
    define("DescontoTabelado", o.Valor(QStringLiteral("TDesc")));
    define("DataCriacao", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// The widths are read again, so that a code raised earlier in the run does not
// carry over; a setting other than 1 leaves its width as it is.
void LeLargurasCodigos(ContextoMestre &ctx)
{
    if (LeValorSQL(ctx.destino, QStringLiteral("Select ZerarProduto from ParamGeral"), QStringLiteral("ZerarProduto"), true)
            .toInt()
        == 1)
        TamCodProduto = 15;
    if (LeValorSQL(ctx.destino, QStringLiteral("Select ZerarFornece from ParamGeral"), QStringLiteral("ZerarFornece"), true)
            .toInt()
        == 1)
        TamCodFornece = 10;
}

} // namespace

void ConverteProdutos(ContextoMestre &ctx)
{
    SeccaoMestre s;
    s.tabelaOrigem = QStringLiteral("ZdPr01");
    s.consultaOrigem = QStringLiteral("Select * from ZdPr01 where Codi<>'' order by NumRegisto");
    s.tabelaDestino = QStringLiteral("Produtos");
    s.saltaCodigoVazio = false; // the query already leaves empty codes out
    s.antesDaContagem = LeLargurasCodigos;
    s.larguraCodigo = &TamCodProduto;
    s.codigoActual = [&ctx](const QString &codigo) { return CodigoProdutoActual(ctx.destino, codigo); };
    // The product's supplier code goes into a column of its own, which a
    // code too long for it would make refuse the row.
    s.aceitaLinha = [&ctx](Registos &o, const QString &) {
        const int tamanho = ctx.destino.TamanhoTexto(QStringLiteral("Produtos"), QStringLiteral("ForneceExterno"));
        const QString forn = TextoOrigem(o, QStringLiteral("Forn"));
        int16_t largura = TamCodFornece; // the setting is raised when the row is written
        if (tamanho <= 0 || ctx.destino.Pagina().Comprimento(ForneceExterno(forn, largura)) <= tamanho)
            return true;
        RelataCodigoLongo(forn, QStringLiteral("Produtos"), QStringLiteral("ForneceExterno"), tamanho,
                          QStringLiteral("ZdPr01, NumRegisto ")
                              + QString::number(o.Valor(QStringLiteral("NumRegisto")).toInt()));
        return false;
    };
    s.textoEstado = [&ctx](Registos &o, const QString &codigo) {
        return ctx.Tabela + QStringLiteral(" -> ") + codigo + QStringLiteral("\r\n")
               + TextoOrigem(o, QStringLiteral("Nome"));
    };
    s.preencheColunas = [&ctx](Registos &o, Registos &n, const QString &codigo) { PreencheProduto(ctx, o, n, codigo); };
    s.codigoExistente = [](Registos &, const QString &codigo) {
        EscreveRelatorio(QStringLiteral("Produto REPETIDO -> ") + codigo);
    };
    ExecutaSeccaoMestre(ctx, s);
}
