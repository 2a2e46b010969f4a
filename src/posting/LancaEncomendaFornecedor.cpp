/*
 * Turns one open ZdPr16 order line into the target's supplier order tables.
 * LancaEncomendaFornecedor reads the staging row, keeps its warehouse, open quantity and product
 * code, and closes it. Then, inside one UnidadeConversao over both connections, it finds or
 * creates the ForMovEnc header (CriaCabecalho, from Fornece), resolves the product through
 * AbreProduto, writes the ForLinEnc line (CriaLinha, numbered by ProximaOrdem) and marks the row
 * converted before Confirma. Each insert hands its new row number to RegistaDestino, and the
 * helpers are only called inside that unit.
 */
#include "posting/LancaEncomendaFornecedor.h"

#include "common/AcessoDados.h"
#include "common/Definicoes.h"
#include "common/Janela.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/CodigosRecodificados.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LinhaDestino.h"

#include <QRegularExpression>

namespace {

// Used for the conversion mark and MarcaConvertido; the read at the top of
// LancaEncomendaFornecedor spells the table in its own text.
const QString TabelaOrigem = QStringLiteral("ZdPr16");

// A Null column reads as empty text, not Null, so the trimming, padding and number match below get
// a string.
QString Texto(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

// Fills texto with "0" up to largura: 3 for a warehouse, 6 for a line number.
QString Preenchido(const QString &texto, int16_t largura)
{
    QString zero = QStringLiteral("0");
    return PreencheTexto(texto, largura, zero, true);
}

// The next line number of an order: after the highest it holds already (from
// this run or an earlier one), so that no two lines of an order share one.
QString ProximaOrdem(Ligacao &destino, const QString &numEnc)
{
    Registos r;
    r.Abre(destino, QStringLiteral("Select Max(NumOrdem) as Maior from ForLinEnc where NumEnc=?"), Registos::Modo::Leitura,
           {numEnc});
    // Leading digits only, after any blanks: a Null or non-numeric Max counts as 0, so an order
    // without lines starts at 1. A Max of "000041" gives 41, and the new line takes 42, filled to
    // 6.
    static const QRegularExpression inicio(QStringLiteral("^\\s*(\\d+)"));
    const auto m = inicio.match(r.Fim() ? QString() : Texto(r.Valor(0)));
    const qlonglong ultima = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    // Every number written is filled to the same 6, so Max still finds the highest even where
    // NumOrdem compares as text.
    return Preenchido(QString::number(ultima + 1), 6);
}

// The supplier's header of a new order; false when the supplier is missing.
bool CriaCabecalho(Ligacao &destino, const QString &codigo, const QString &numEnc, const QString &dataPedido,
                   const QString &armazem)
{
    Registos fornecedor;
    fornecedor.Abre(destino,
                    QStringLiteral("Select Codigo,Descricao,Deferencia,Morada,Local,CodPost,Contribuinte from Fornece "
                                   "where Codigo=?"),
                    Registos::Modo::Leitura, {codigo});
    // No Fornece row: nothing is written, and the caller reports the supplier.
    if (fornecedor.Fim())
        return false;
    const QString vazio = QStringLiteral("");
    // Fornece's columns are copied as they stand now, with CodPost going into CodPostal.
    // DataPedido also fills DataPrevista, Situacao is "P", and the free fields are empty text.
    const ColunasLinha c = {
        {QStringLiteral("NumEnc"), numEnc},
        {QStringLiteral("CodFornece"), fornecedor.Valor(QStringLiteral("Codigo"))},
        {QStringLiteral("Descricao"), fornecedor.Valor(QStringLiteral("Descricao"))},
        {QStringLiteral("Deferencia"), fornecedor.Valor(QStringLiteral("Deferencia"))},
        {QStringLiteral("Morada"), fornecedor.Valor(QStringLiteral("Morada"))},
        {QStringLiteral("Local"), fornecedor.Valor(QStringLiteral("Local"))},
        {QStringLiteral("CodPostal"), fornecedor.Valor(QStringLiteral("CodPost"))},
        {QStringLiteral("Contribuinte"), fornecedor.Valor(QStringLiteral("Contribuinte"))},
        {QStringLiteral("DataPedido"), dataPedido},
        {QStringLiteral("DataPrevista"), dataPedido},
        {QStringLiteral("Situacao"), QStringLiteral("P")},
        {QStringLiteral("Armazem"), armazem},
        {QStringLiteral("Observa"), vazio},
        {QStringLiteral("TipoExpedicao"), vazio},
        {QStringLiteral("Utilizador"), QStringLiteral("00")},
        {QStringLiteral("DataSys"), DataHoraActual(destino)},
        {QStringLiteral("ConfPassa"), 5},
        {QStringLiteral("TipoEnc"), vazio},
        {QStringLiteral("DadosExtra_AC"), vazio},
        {QStringLiteral("DadosExtra_DataProposta"), vazio},
        {QStringLiteral("DadosExtra_NumProposta"), vazio},
        {QStringLiteral("DadosExtra_Destino"), vazio},
        {QStringLiteral("DadosExtra_CondPagamento"), vazio},
    };
    // The supplier's reader is closed once its values are held in c, before the insert runs on the
    // same connection.
    fornecedor.Fecha();
    const QString tabela = QStringLiteral("ForMovEnc");
    RegistaDestino(tabela, InsereLinhaDestino(destino, tabela, c));
    return true;
}

void CriaLinha(Ligacao &destino, Registos &produto, const QString &numEnc, const QString &dataPedido,
               const QString &armazem, const Montante &quantidade)
{
    // The product's own code fills both CodProFor and CodProduto.
    const QVariant codigo = produto.Valor(QStringLiteral("Codigo"));
    const QString vazio = QStringLiteral("");
    const QVariant zero(0);
    // NumOrdem is read while the list is built, just before the insert. The prices pass through
    // Montante::Exacto, the quantity is the open one the caller worked out, and every other column
    // is empty text or 0.
    const ColunasLinha c = {
        {QStringLiteral("NumEnc"), numEnc},
        {QStringLiteral("NumOrdem"), ProximaOrdem(destino, numEnc)},
        {QStringLiteral("NumOrdemCli"), vazio},
        {QStringLiteral("NumEncCli"), vazio},
        {QStringLiteral("CodCliente"), vazio},
        {QStringLiteral("DescricaoCli"), vazio},
        {QStringLiteral("CodProFor"), codigo},
        {QStringLiteral("CodProduto"), codigo},
        {QStringLiteral("Descricao"), produto.Valor(QStringLiteral("Descricao"))},
        {QStringLiteral("PrecoVenda"), zero},
        {QStringLiteral("PrecoCompra"), Montante::Exacto(produto.Valor(QStringLiteral("UltPrecoCompra")))},
        {QStringLiteral("UPrecoCusto"), Montante::Exacto(produto.Valor(QStringLiteral("UltPrecoCusto")))},
        {QStringLiteral("PrecoMCusto"), Montante::Exacto(produto.Valor(QStringLiteral("PrecoMedioCusto")))},
        {QStringLiteral("DescV1"), zero},
        {QStringLiteral("DescV2"), zero},
        {QStringLiteral("DescV3"), zero},
        {QStringLiteral("DescC1"), zero},
        {QStringLiteral("DescC2"), zero},
        {QStringLiteral("DescC3"), zero},
        {QStringLiteral("IvaTabVenda"), vazio},
        {QStringLiteral("IvaTaxaVenda"), zero},
        {QStringLiteral("IvaTabCompra"), produto.Valor(QStringLiteral("IvaTabCompra"))},
        {QStringLiteral("IvaTaxaCompra"), Montante::Exacto(produto.Valor(QStringLiteral("IvaTaxaCompra")))},
        {QStringLiteral("Quantidade"), quantidade.ParaVariant()},
        {QStringLiteral("TipoMov"), QStringLiteral("P")},
        {QStringLiteral("DataMov"), dataPedido},
        {QStringLiteral("UnidadeVenda"), vazio},
        {QStringLiteral("UnidadeCompra"), produto.Valor(QStringLiteral("UnidadeCompra"))},
        {QStringLiteral("Estacao"), vazio},
        {QStringLiteral("Sexo"), vazio},
        {QStringLiteral("Referencia"), vazio},
        {QStringLiteral("Modelo"), vazio},
        {QStringLiteral("Cor"), vazio},
        {QStringLiteral("Tamanho"), vazio},
        {QStringLiteral("Comprimento"), vazio},
        {QStringLiteral("Fornece"), vazio},
        {QStringLiteral("Chave"), vazio},
        {QStringLiteral("TipoFac"), vazio},
        {QStringLiteral("NumRegi"), zero},
        {QStringLiteral("Utilizador"), QStringLiteral("00")},
        {QStringLiteral("DataSys"), DataHoraActual(destino)},
        {QStringLiteral("ConfPassa"), 5},
        {QStringLiteral("Observa"), vazio},
        {QStringLiteral("Forcada"), zero},
        {QStringLiteral("PrecoAplic"), zero},
        {QStringLiteral("Vendedor"), vazio},
        {QStringLiteral("Ordem_EDI"), zero},
        {QStringLiteral("Armazem"), armazem},
        {QStringLiteral("QuantConvert"), zero},
        {QStringLiteral("Cubicagem1"), zero},
        {QStringLiteral("Cubicagem2"), zero},
        {QStringLiteral("Cubicagem3"), zero},
        {QStringLiteral("QuantCubicagem"), zero},
        {QStringLiteral("Paletes"), zero},
        {QStringLiteral("Pecas"), zero},
        {QStringLiteral("Promocao"), vazio},
        {QStringLiteral("DespesaTotal"), zero},
        {QStringLiteral("Bonus"), zero},
        {QStringLiteral("Descontos"), zero},
        {QStringLiteral("QtyPacks"), zero},
    };
    const QString tabela = QStringLiteral("ForLinEnc");
    RegistaDestino(tabela, InsereLinhaDestino(destino, tabela, c));
}

bool AbreProduto(Ligacao &destino, Registos &produto, const QString &codigo)
{
    // Closed first, so one Registos can serve the product and, failing it, the substitute.
    produto.Fecha();
    produto.Abre(destino,
                 QStringLiteral("Select Codigo,Descricao,UltPrecoCompra,UltPrecoCusto,PrecoMedioCusto,IvaTabCompra,"
                                "IvaTaxaCompra,UnidadeCompra from Produtos where Codigo=?"),
                 Registos::Modo::Leitura, {codigo});
    return !produto.Fim();
}

} // namespace

void LancaEncomendaFornecedor(Ligacao &ligOrigem, Ligacao &ligDestino, const QString &codigo, const QString &numEnc,
                              const QString &dataPedido, const QString & /*ano*/, int32_t numRegisto)
{
    Registos linha;
    // Only a row that is still "N", of kind 9026 and with QSat below Quan, qualifies. Anything
    // else returns without a report.
    linha.Abre(ligOrigem,
               QStringLiteral("Select * from ZdPr16 where NumRegisto=? and Convertido='N' and Num3='9026' and QSat<Quan "),
               Registos::Modo::Leitura, {QVariant(numRegisto)});
    if (linha.Fim())
        return; // converted already, or no longer open

    OrigemConversao origem(TabelaOrigem, numRegisto);
    // Depa is trimmed and filled to 3, and a Null Depa is filled the same way. The one warehouse
    // serves both a new header and the line.
    const QString armazem = Preenchido(Texto(linha.Valor(QStringLiteral("Depa"))).trimmed(), 3);
    // The quantity still open: Quan 10 with QSat 3 posts 7. The filter above keeps it above zero.
    const Montante quantidade = Montante::DeVariant(linha.Valor(QStringLiteral("Quan")))
                                - Montante::DeVariant(linha.Valor(QStringLiteral("QSat")));
    // An apostrophe in the code becomes "´" before any padding or look-up.
    QString codigoProduto =
        SubstituiCaracter(Texto(linha.Valor(QStringLiteral("Codi"))).trimmed(), QStringLiteral("'"), QStringLiteral("´"));
    // The staging row is closed before the unit opens over both connections, and before
    // MarcaConvertido writes that same row.
    linha.Fecha();

    // The header, the line and the mark as one: a later run never adds the
    // line twice, nor leaves it posted and unmarked.
    UnidadeConversao unidade(ligDestino, &ligOrigem);
    // The header check runs inside the unit, so a header created for an earlier line of the same
    // order is found and not made twice.
    bool temCabecalho = false;
    {
        Registos cabecalho;
        cabecalho.Abre(ligDestino, QStringLiteral("Select NumRegisto from ForMovEnc where NumEnc=?"),
                       Registos::Modo::Leitura, {numEnc});
        temCabecalho = !cabecalho.Fim();
    }
    // There is no header and no supplier to make one from: the call reports and leaves before
    // Confirma, with nothing written.
    if (!temCabecalho && !CriaCabecalho(ligDestino, codigo, numEnc, dataPedido, armazem)) {
        EscreveRelatorio(QStringLiteral("Fornecedor Inexistente ") + codigo);
        return;
    }

    // A TamCodProduto of 0 leaves the code's length as it is; above 0, the code is filled with "0"
    // to that width.
    if (TamCodProduto > 0) {
        QString zero = QStringLiteral("0");
        codigoProduto = PreencheTexto(codigoProduto, TamCodProduto, zero, true);
    }
    // The filled code goes through CodigoProdutoActual before the look-up. The report below names
    // this code, not the substitute.
    codigoProduto = CodigoProdutoActual(ligDestino, codigoProduto);
    Registos produto;
    // The substitute is tried only when the code has no Produtos row; a substitute that is found
    // takes the line.
    if (!AbreProduto(ligDestino, produto, codigoProduto)
        && !AbreProduto(ligDestino, produto, frmConversor().CodigoProdutoSubstituto())) {
        // The header made for it stays: the order's other lines may still come.
        unidade.Confirma();
        EscreveRelatorio(QStringLiteral("Produto não Encontrado-> ") + codigoProduto);
        return;
    }
    // CriaLinha reads the product's columns from the reader while it is still open, so produto is
    // closed only afterwards.
    CriaLinha(ligDestino, produto, numEnc, dataPedido, armazem, quantidade);
    produto.Fecha();
    MarcaConvertido(ligOrigem, TabelaOrigem, numRegisto);
    unidade.Confirma();
}
