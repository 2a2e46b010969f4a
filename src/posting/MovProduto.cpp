#include "posting/MovProduto.h"

#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "exactlyonce/RegistosConvertidos.h"

#include <QStringList>

#include <vector>

namespace {

// In the table's order; DataSys is GetDate() in the statement itself.
const char *const Colunas[] = {
    "Codigo", "Descricao", "Tipo", "Numero", "Fechado", "Data", "Ano", "Aplic", "AfectaCli", "AfectaFor",
    "AfectaStk", "Caixa", "Preco", "QuantNormal", "Sinal", "ValorIliq", "DescontoPer1", "DescontoPer2",
    "DescontoPer3", "ValDesconto1", "ValDesconto2", "ValDesconto3", "TotalDesconto", "DescontoPerGeral",
    "ValDescontoGeral", "IvaTaxa", "IvaTabela", "ValorIva", "DespesaPer", "ValDespesa", "PVPAplicado",
    "PrecoAplicado", "UPCompra", "UPCusto", "PMCusto", "Portes", "Terceiro", "CliFor", "Unidade", "Vendedor",
    "Localizacao", "TipoGuia", "NumGuia", "DataGuia", "ObsLinha", "ProdDiversos", "Cambio", "ValCambio",
    "NumOrdemGuias", "QtyBase", "TaxaIRS", "IncidIRS", "ValorIRS", "SelecFecha", "Identifica",
    "CalculoFacturaDesconto", "Promocao", "IvaCustos_Taxa", "IvaCustos_Valor", "IdentificaRelacionado", "Hora",
    "Utilizador",
};

const QString &SqlInsercao()
{
    static const QString sql = [] {
        QStringList colunas, marcas;
        for (const char *c : Colunas) {
            colunas << QString::fromLatin1(c);
            marcas << QStringLiteral("?");
        }
        return QStringLiteral("insert into MovProduto (") + colunas.join(QLatin1Char(','))
               + QStringLiteral(",DataSys) values (") + marcas.join(QLatin1Char(',')) + QStringLiteral(",GetDate())");
    }();
    return sql;
}

// Money reaches the database as a parameter; a price read back (or not set) keeps its Null.
QVariant Preco(const QVariant &valor)
{
    return valor.isNull() ? QVariant() : Montante::DeVariant(valor).ParaVariant();
}

} // namespace

int64_t InsereMovProduto(Ligacao &destino, const LinhaMovProduto &l)
{
    const auto m = [](Montante v) { return v.ParaVariant(); };
    const auto n = [](int16_t v) { return QVariant(static_cast<int>(v)); };
    const std::vector<QVariant> valores = {
        l.codigo, l.descricao, l.tipo, l.numero, l.fechado, l.data, l.ano, l.aplic, l.afectaCli, l.afectaFor,
        l.afectaStk, l.caixa, m(l.preco), m(l.quantNormal), n(l.sinal), m(l.valorIliq), m(l.descontoPer1),
        m(l.descontoPer2), m(l.descontoPer3), m(l.valDesconto1), m(l.valDesconto2), m(l.valDesconto3),
        m(l.totalDesconto), m(l.descontoPerGeral), m(l.valDescontoGeral), m(l.ivaTaxa), l.ivaTabela,
        m(l.valorIva), m(l.despesaPer), m(l.valDespesa), l.pvpAplicado, m(l.precoAplicado), Preco(l.upCompra),
        Preco(l.upCusto), Preco(l.pmCusto), n(l.portes), l.terceiro, l.cliFor, l.unidade, l.vendedor,
        l.localizacao, l.tipoGuia, l.numGuia, l.dataGuia, l.obsLinha, l.prodDiversos, l.cambio, m(l.valCambio),
        l.numOrdemGuias, m(l.qtyBase), m(l.taxaIRS), m(l.incidIRS), m(l.valorIRS), n(l.selecFecha), l.identifica,
        n(l.calculoFacturaDesconto), l.promocao, m(l.ivaCustosTaxa), m(l.ivaCustosValor), l.identificaRelacionado,
        l.hora, l.utilizador,
    };
    const QVariant identidade =
        destino.Preparado(SqlInsercao(), ComandoPreparado::Devolve::Identidade).ExecutaDevolveIdentidade(valores);
    if (identidade.isNull())
        throw ErroBD(ErrosBD::Generico, QStringLiteral("O NumRegisto da linha escrita em MovProduto não foi devolvido."));
    const int64_t numRegisto = identidade.toLongLong();
    RegistaDestino(QStringLiteral("MovProduto"), numRegisto);
    return numRegisto;
}

int16_t SinalAfectaStk(const QString &afectaStk)
{
    if (afectaStk == QLatin1String("E+") || afectaStk == QLatin1String("S+"))
        return 1;
    if (afectaStk == QLatin1String("E-") || afectaStk == QLatin1String("S-"))
        return -1;
    return 0;
}
