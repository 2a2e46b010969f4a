#include "posting/LancaSaldoInicialProduto.h"

#include "common/AcessoDados.h"
#include "common/Definicoes.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/AvancaSerie.h"
#include "posting/LinhaDestino.h"
#include "posting/PrecosProduto.h"

namespace {

// The stock sign of an effect, compared exactly.
int Sinal(const QString &afectaStk)
{
    if (afectaStk == QLatin1String("E+") || afectaStk == QLatin1String("S+"))
        return 1;
    if (afectaStk == QLatin1String("E-") || afectaStk == QLatin1String("S-"))
        return -1;
    return 0;
}

} // namespace

void LancaSaldoInicialProduto(Ligacao & /*ligOrigem*/, Ligacao &ligDestino, const QString & /*armazem*/,
                              QString &codigo, const Montante &quantidade, const Montante &preco,
                              const QString &tipo, const QString &numero, const QString &data, const QString &ano,
                              const QString &afectaStk)
{
    Registos produto;
    produto.Abre(ligDestino,
                 QStringLiteral("Select Codigo,Descricao,ForneceExterno,UnidadeCompra from Produtos where Codigo=?"),
                 Registos::Modo::Leitura, {codigo});
    if (produto.Fim()) {
        // Said, so that no opening stock disappears unseen.
        EscreveRelatorio(QStringLiteral("Produto não Encontrado-> ") + codigo + QStringLiteral(" no Saldo Inicial nº ")
                         + numero + QStringLiteral(" Dt: ") + data);
    } else {
        codigo = produto.Valor(QStringLiteral("Codigo")).toString();
        const QVariant precoBD = preco.ParaVariant();
        const QVariant zero(0);
        const QString vazio;
        const ColunasLinha c = {
            {QStringLiteral("Preco"), precoBD},
            {QStringLiteral("QuantNormal"), quantidade.ParaVariant()},
            {QStringLiteral("Sinal"), Sinal(afectaStk)},
            {QStringLiteral("ValorIliq"), Arredonda(preco * quantidade, CasasDecimais, 1).ParaVariant()},
            {QStringLiteral("Codigo"), codigo},
            {QStringLiteral("Descricao"), produto.Valor(QStringLiteral("Descricao"))},
            {QStringLiteral("Tipo"), tipo},
            {QStringLiteral("Numero"), numero},
            {QStringLiteral("Fechado"), QStringLiteral("S")},
            {QStringLiteral("Data"), data},
            {QStringLiteral("Ano"), ano},
            {QStringLiteral("Aplic"), QStringLiteral("ST")},
            {QStringLiteral("AfectaCli"), QStringLiteral("NA")},
            {QStringLiteral("AfectaFor"), QStringLiteral("NA")},
            {QStringLiteral("AfectaStk"), afectaStk},
            {QStringLiteral("PrecoAplicado"), precoBD},
            {QStringLiteral("UPCompra"), precoBD},
            {QStringLiteral("UPCusto"), precoBD},
            {QStringLiteral("PMCusto"), precoBD},
            {QStringLiteral("PVPAplicado"), QStringLiteral("D")},
            {QStringLiteral("DescontoPer1"), zero},
            {QStringLiteral("DescontoPer2"), zero},
            {QStringLiteral("DescontoPer3"), zero},
            {QStringLiteral("ValDesconto1"), zero},
            {QStringLiteral("ValDesconto2"), zero},
            {QStringLiteral("ValDesconto3"), zero},
            {QStringLiteral("TotalDesconto"), zero},
            {QStringLiteral("DescontoPerGeral"), zero},
            {QStringLiteral("ValDescontoGeral"), zero},
            {QStringLiteral("IvaTaxa"), zero},
            {QStringLiteral("ValorIva"), zero},
            {QStringLiteral("IvaTabela"), vazio},
            {QStringLiteral("DespesaPer"), zero},
            {QStringLiteral("ValDespesa"), zero},
            {QStringLiteral("Portes"), zero},
            {QStringLiteral("Terceiro"), produto.Valor(QStringLiteral("ForneceExterno"))},
            {QStringLiteral("CliFor"), QStringLiteral("F")},
            {QStringLiteral("Unidade"), produto.Valor(QStringLiteral("UnidadeCompra"))},
            {QStringLiteral("Localizacao"), QStringLiteral("0")},
            {QStringLiteral("ProdDiversos"), QStringLiteral("N")},
            {QStringLiteral("Caixa"), vazio},
            {QStringLiteral("ObsLinha"), vazio},
            {QStringLiteral("Vendedor"), vazio},
            {QStringLiteral("TipoGuia"), vazio},
            {QStringLiteral("NumGuia"), vazio},
            {QStringLiteral("DataGuia"), vazio},
            {QStringLiteral("NumOrdemGuias"), vazio},
            {QStringLiteral("Promocao"), vazio},
            {QStringLiteral("IdentificaRelacionado"), vazio},
            {QStringLiteral("Cambio"), vazio},
            {QStringLiteral("ValCambio"), QVariant(1)},
            {QStringLiteral("QtyBase"), zero},
            {QStringLiteral("TaxaIRS"), zero},
            {QStringLiteral("IncidIRS"), zero},
            {QStringLiteral("ValorIRS"), zero},
            {QStringLiteral("CalculoFacturaDesconto"), zero},
            {QStringLiteral("IvaCustos_Taxa"), zero},
            {QStringLiteral("IvaCustos_Valor"), zero},
            {QStringLiteral("SelecFecha"), QVariant(1)},
            {QStringLiteral("Identifica"), ObtemGUID()},
            {QStringLiteral("Hora"), QStringLiteral("00:00")},
            {QStringLiteral("Utilizador"), QStringLiteral("00")},
            {QStringLiteral("DataSys"), DataHoraActual(ligDestino)},
        };
        produto.Fecha();
        DefinePrecosEntrada(ligDestino, codigo, data, QString(), precoBD, precoBD, precoBD);
        const QString tabela = QStringLiteral("MovProduto");
        RegistaDestino(tabela, InsereLinhaDestino(ligDestino, tabela, c));
    }
    produto.Fecha();
    AvancaSerie(ligDestino, tipo, numero, data);
}
