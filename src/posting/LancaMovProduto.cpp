#include "posting/LancaMovProduto.h"

#include "common/AcessoDados.h"
#include "common/CamposOrigem.h"
#include "common/CodigoDestino.h"
#include "common/Definicoes.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "common/TextosErro.h"
#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "exactlyonce/CodigosRecodificados.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/AvancaSerie.h"
#include "posting/LinhasTentadas.h"
#include "posting/MovProduto.h"
#include "posting/PrecosProduto.h"
#include "posting/TaxasIva.h"

#include <QDate>
#include <QVariantList>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString TabelaLinhas = QStringLiteral("ZDPR03");

// A ZdPr03 line, read in full before anything is posted: marking a line
// converted must not disturb the read.
struct LinhaOrigem {
    int32_t numRegisto = 0;
    QString clie, forn, num2, num3, codi, nome, data;
    Montante pUni, valo, quan, desc1, desc2, desc3, iva, tPro;
    QVariant desp, uniD, vend;
};

struct Produto {
    QString codigo;
    QVariant forneceExterno;
    QVariant ultPrecoCompra, ultPrecoCusto, precoMedioCusto;
};

// What one call works with: its arguments and what it keeps from line to line.
struct Chamada {
    Ligacao &origem;
    Ligacao &destino;
    const QString &tipo;
    QString &numero;
    const QString &data;
    const QString &ano;
    QString &terceiro;
    const QString &cliFor;
    const QString &aplic;
    const QString &afectaCli;
    const QString &afectaFor;
    const QString &afectaStk;
    bool modoGuia;
    bool dataDaLinha;
    QString substituto;
    // The supplier of lines that name none: the document's, else the first
    // product's own supplier; once found, kept for the call's other lines.
    QString fornecedorRecurso;
    bool serieAvancada = false;
    std::map<std::pair<QString, int64_t>, QString> codigosIva; // found without asking
    int tamanhoCodigo = 0, tamanhoTerceiro = 0; // of MovProduto's columns
    std::size_t linha = 0, linhas = 0; // the line being posted (from 1) of the document's
};

// A document of more lines than this says in the caption, with each code,
// how far it has gone: the label shows only the last few codes.
constexpr std::size_t LinhasComContagem = 200;

QString Contagem(const Chamada &c)
{
    if (c.linhas <= LinhasComContagem)
        return QString();
    return QStringLiteral(" - Linha %1 de %2").arg(c.linha).arg(c.linhas);
}

bool EmBranco(const QString &texto)
{
    return texto.trimmed().isEmpty();
}

QString Texto(const QVariant &valor)
{
    return TextoDeValor(valor);
}

QString SubstituiApostrofo(const QString &codigo)
{
    const QString r = SubstituiCaracter(codigo, QStringLiteral("'"), QStringLiteral("´"));
    return r.isNull() ? QStringLiteral("") : r;
}

// "ZdPr03, NumRegisto n": the line, as a report line names it.
QString Onde(const LinhaOrigem &l)
{
    return QStringLiteral("ZdPr03, NumRegisto ") + QString::number(l.numRegisto);
}

// A code filled with "0" on the left to a width setting, which a longer code
// raises; one longer than its MovProduto column gives nothing, named in the
// report, and the setting stays.
std::optional<QString> Preenche(const QString &codigo, int16_t &largura, int tamanhoColuna,
                                const PaginaServidor &pagina, const QString &coluna, const LinhaOrigem &l)
{
    const std::optional<QString> r = PreencheCodigo(codigo, largura, tamanhoColuna, pagina);
    if (!r)
        RelataCodigoLongo(codigo, QStringLiteral("MovProduto"), coluna, tamanhoColuna, Onde(l));
    return r;
}

// The numbers of the unconverted lines of the key that the filter gives to
// the document, in NumRegisto order: their dates only, not the whole lines.
std::vector<int32_t> NumerosDasLinhas(Ligacao &origem, const QString &cliFor, const QString &codigoOrigem,
                                      const QString &num1, const QString &num2, const QString &num3,
                                      const QString &tipoOrigem, int32_t numRegisto, const FiltroLinhas &daDocumento)
{
    // On the staging connection, which writes the staging database and which
    // no other session writes: the hint reads nothing uncommitted but the
    // command's own rows, which it sees anyway, and takes no shared locks.
    QString sql = QStringLiteral("Select NumRegisto,Data from ZdPr03") + origem.dialecto().NoLock()
                  + QStringLiteral(" where ");
    std::vector<QVariant> parametros;
    if (cliFor == QLatin1String("C") || cliFor == QLatin1String("F")) {
        sql += cliFor == QLatin1String("C") ? QStringLiteral("Clie=? and ") : QStringLiteral("Forn=? and ");
        parametros.push_back(codigoOrigem);
    }
    sql += QStringLiteral("Convertido='N' and Num1=?");
    parametros.push_back(num1);
    if (numRegisto > 0) {
        sql += QStringLiteral(" and NumRegisto=?");
        parametros.push_back(QVariant(numRegisto));
    }
    const std::pair<const QString *, const char *> filtros[] = {{&num2, " and Num2=?"}, {&num3, " and Num3=?"},
                                                                {&tipoOrigem, " and Tipo=?"}};
    for (const auto &[valor, condicao] : filtros) {
        if (EmBranco(*valor))
            continue;
        sql += QLatin1String(condicao);
        parametros.push_back(*valor);
    }
    // The server's own order, made the same on both engines.
    sql += QStringLiteral(" order by NumRegisto");

    std::vector<int32_t> numeros;
    for (const std::vector<QVariant> &v : origem.Preparado(sql).Consulta(parametros)) {
        if (!daDocumento || daDocumento(Texto(v[1])))
            numeros.push_back(v[0].toInt());
    }
    return numeros;
}

// Lines read by number, so many at a time: a document of any size holds no
// more than these in memory while it is posted.
constexpr std::size_t LinhasPorLeitura = 200;

// The lines of numeros[inicio, inicio + LinhasPorLeitura) still unconverted,
// in NumRegisto order.
std::vector<LinhaOrigem> LeLinhas(Ligacao &origem, const std::vector<int32_t> &numeros, std::size_t inicio)
{
    static const QString sql = [] {
        QString marcas = QStringLiteral("?");
        for (std::size_t i = 1; i < LinhasPorLeitura; ++i)
            marcas += QStringLiteral(",?");
        return marcas;
    }();
    std::vector<QVariant> parametros;
    parametros.reserve(LinhasPorLeitura);
    for (std::size_t i = inicio; i < numeros.size() && parametros.size() < LinhasPorLeitura; ++i)
        parametros.push_back(QVariant(numeros[i]));
    // One statement for every read: the numbers left over name no line.
    while (parametros.size() < LinhasPorLeitura)
        parametros.push_back(QVariant(0));

    std::vector<LinhaOrigem> linhas;
    linhas.reserve(LinhasPorLeitura);
    const QString consulta = QStringLiteral("Select NumRegisto,Clie,Forn,Num2,Num3,Codi,Nome,PUni,Valo,Quan,Data,"
                                            "Desc1,Desc2,Desc3,IVA,Desp,UniD,Vend,TPro from ZdPr03")
                             + origem.dialecto().NoLock()
                             + QStringLiteral(" where Convertido='N' and NumRegisto in (") + sql
                             + QStringLiteral(") order by NumRegisto");
    for (const std::vector<QVariant> &v : origem.Preparado(consulta).Consulta(parametros)) {
        LinhaOrigem l;
        l.numRegisto = v[0].toInt();
        l.clie = Texto(v[1]);
        l.forn = Texto(v[2]);
        l.num2 = Texto(v[3]);
        l.num3 = Texto(v[4]);
        l.codi = Texto(v[5]);
        l.nome = Texto(v[6]);
        l.pUni = Montante::DeVariant(v[7]);
        l.valo = Montante::DeVariant(v[8]);
        l.quan = Montante::DeVariant(v[9]);
        l.data = Texto(v[10]);
        l.desc1 = Montante::DeVariant(v[11]);
        l.desc2 = Montante::DeVariant(v[12]);
        l.desc3 = Montante::DeVariant(v[13]);
        l.iva = Montante::DeVariant(v[14]);
        l.desp = v[15];
        l.uniD = v[16];
        l.vend = v[17];
        l.tPro = Montante::DeVariant(v[18]);
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// The look-up also reads the prices a stock exit copies: nothing changes
// them between the look-up and the line's price step.
std::optional<Produto> ProcuraProduto(Ligacao &destino, const QString &codigo)
{
    const auto linhas = destino
                            .Preparado(QStringLiteral("Select Codigo,ForneceExterno,UltPrecoCompra,UltPrecoCusto,"
                                                      "PrecoMedioCusto from Produtos where Codigo=?"))
                            .Consulta({codigo});
    if (linhas.empty())
        return std::nullopt;
    const std::vector<QVariant> &p = linhas.front();
    return Produto{Texto(p[0]), p[1], p[2], p[3], p[4]};
}

// The line's day/month/year as "yyyy-mm-dd"; an empty date takes the
// document's. Anything else is a data error that names the line.
void DataDaLinha(const LinhaOrigem &l, const Chamada &c, QString &data, QString &ano)
{
    const QString texto = l.data.trimmed();
    if (texto.isEmpty()) {
        data = c.data;
        ano = c.ano;
        return;
    }
    const QStringList partes = texto.split(QLatin1Char('/'));
    bool ok = partes.size() == 3 && partes[2].size() == 4;
    int valores[3] = {0, 0, 0};
    for (int i = 0; ok && i < 3; ++i)
        valores[i] = partes[i].toInt(&ok);
    const QDate d = ok ? QDate(valores[2], valores[1], valores[0]) : QDate();
    if (!d.isValid())
        throw ErroBD(13, TextoTiposIncompativeis() + QStringLiteral(": a data \"") + l.data + QStringLiteral("\" da linha não é uma data."));
    data = d.toString(QStringLiteral("yyyy-MM-dd"));
    ano = data.left(4);
}

// The code the line is posted under (filled by the caller), and its
// product when there is one.
std::optional<Produto> ProdutoDaLinha(Chamada &c, const LinhaOrigem &l, QString &codigo)
{
    const bool temSubstituto = !EmBranco(c.substituto);
    std::optional<Produto> produto = ProcuraProduto(c.destino, codigo);
    bool procurouSubstituto = false;
    if (!produto) {
        if (!temSubstituto) {
            EscreveRelatorio(QStringLiteral("Produto não Encontrado-> ") + codigo + QStringLiteral(" - ") + l.nome);
        } else {
            codigo = c.substituto;
            produto = ProcuraProduto(c.destino, codigo);
            procurouSubstituto = true;
        }
    } else if (l.tPro > Montante(1) && temSubstituto
               && codigo.trimmed().toUpper() != c.substituto.trimmed().toUpper()) {
        // Diverse products are posted under the substitute.
        codigo = c.substituto;
        produto = ProcuraProduto(c.destino, codigo);
        procurouSubstituto = true;
    }
    if (!produto) {
        // The substitute itself is gone (the conversion checked it at its start):
        // the line goes under it all the same, and the report says so.
        if (procurouSubstituto)
            EscreveRelatorio(QStringLiteral("Produto não Encontrado-> ") + codigo + QStringLiteral(" - ") + l.nome);
        return produto;
    }
    if (EmBranco(c.fornecedorRecurso)) {
        c.fornecedorRecurso = c.cliFor == QLatin1String("F") ? c.terceiro : QString();
        if (EmBranco(c.fornecedorRecurso) && !produto->forneceExterno.isNull())
            c.fornecedorRecurso = produto->forneceExterno.toString();
    }
    codigo = produto->codigo;
    return produto;
}

// An empty party takes the line's client or supplier; false when
// its code is too long to be posted.
bool PreencheTerceiro(Chamada &c, const LinhaOrigem &l)
{
    if (!EmBranco(c.terceiro))
        return true;
    std::optional<QString> terceiro = c.terceiro;
    const QString coluna = QStringLiteral("Terceiro");
    if (c.cliFor == QLatin1String("C")) {
        terceiro = Preenche(SubstituiApostrofo(l.clie), TamCodCliente, c.tamanhoTerceiro, c.destino.Pagina(), coluna, l);
    } else if (c.cliFor == QLatin1String("F")) {
        const QString forn = EmBranco(l.forn) ? c.fornecedorRecurso : SubstituiApostrofo(l.forn);
        terceiro = Preenche(forn, TamCodFornece, c.tamanhoTerceiro, c.destino.Pagina(), coluna, l);
    }
    if (!terceiro)
        return false;
    c.terceiro = *terceiro;
    return true;
}

// Quantities, discounts, VAT and expenses from the row's price and quantity.
void CalculaValores(LinhaMovProduto &r)
{
    r.valorIliq = Arredonda(r.quantNormal * r.preco, CasasDecimais, 1);
    Montante base = r.valorIliq;
    r.valDesconto1 = CalculaDescontos(base, r.descontoPer1, 0, 0, 4);
    base = r.valorIliq - r.valDesconto1;
    r.valDesconto2 = CalculaDescontos(base, r.descontoPer2, 0, 0, 4);
    base = r.valorIliq - (r.valDesconto1 + r.valDesconto2);
    r.valDesconto3 = CalculaDescontos(base, r.descontoPer3, 0, 0, 4);
    base = r.valorIliq;
    r.totalDesconto = CalculaDescontos(base, r.descontoPer1, r.descontoPer2, r.descontoPer3, CasasDecimais);
    r.valorIva = Arredonda((r.valorIliq - r.totalDesconto) * r.ivaTaxa / Montante(100), CasasDecimais, 1);
    r.valDespesa = r.valorIliq * r.despesaPer / Montante(100);
    r.precoAplicado = r.preco;
}

// A stock entry sets the product's prices from the row (one of no quantity
// leaves them); a stock exit copies the product's onto it. True when an entry
// had no quantity to spread its cost over.
bool PassoPrecos(Chamada &c, LinhaMovProduto &r, const std::optional<Produto> &produto)
{
    const QChar efeito = c.afectaStk.isEmpty() ? QChar() : c.afectaStk.at(0);
    if (efeito == QLatin1Char('E')) {
        const bool semQuantidade = r.quantNormal.EhZero();
        // No quantity, no unit cost: the price stands for it.
        const Montante upCusto =
            semQuantidade ? r.preco : r.preco + (r.valDespesa - r.totalDesconto) / r.quantNormal;
        const QVariant upCompra = r.preco.ParaVariant(), custo = upCusto.ParaVariant();
        // An entry of nothing brings no stock at its price: the product keeps
        // its prices, which the exits after it copy.
        if (semQuantidade) {
            r.upCompra = upCompra;
            r.upCusto = r.pmCusto = custo;
            return true;
        }
        // The companion row updates again only when its prices differ.
        if (r.upCompra != upCompra || r.upCusto != custo || r.pmCusto != custo) {
            r.upCompra = upCompra;
            r.upCusto = r.pmCusto = custo;
            DefinePrecosEntrada(c.destino, r.codigo, r.data, c.cliFor, upCompra, custo, custo);
        }
        return semQuantidade;
    }
    // The stock companion copies what its main row copied: no entry comes between.
    if (efeito == QLatin1Char('S') && produto && !r.upCompra.isValid()) {
        r.upCompra = produto->ultPrecoCompra;
        r.upCusto = produto->ultPrecoCusto;
        r.pmCusto = produto->precoMedioCusto;
        PrecosSaida(c.destino, r.codigo, r.upCompra, r.upCusto, r.pmCusto);
    }
    return false;
}

// The VAT code of the line's rate; the rate is handed over as a copy, so an
// answer to the question changes the code only. A code found without asking
// serves the call's other lines of that rate.
QString CodigoIva(Chamada &c, Montante taxa, const QString &lado)
{
    const std::pair<QString, int64_t> chave{lado, taxa.Unidades()};
    const auto it = c.codigosIva.find(chave);
    if (it != c.codigosIva.end())
        return it->second;
    const Montante pedida = taxa;
    const QString codigo = ObtemCodigoIva(c.destino, taxa, lado);
    if (taxa == pedida && !codigo.isEmpty())
        c.codigosIva.emplace(chave, codigo);
    return codigo;
}

QString Vendedor(const QVariant &vend)
{
    if (vend.isNull())
        return QStringLiteral("01");
    const bool numero = vend.typeId() != QMetaType::QString && vend.typeId() != QMetaType::QByteArray;
    return (numero ? Montante::DeVariant(vend).ParaTexto() : vend.toString()).right(2);
}

// Its first 3 characters, as many as the column holds in the target's code
// page (a "´" takes two bytes under UTF-8): cut as it is stored.
QString Unidade(const QVariant &uniD, const PaginaServidor &pagina)
{
    return pagina.Inicio(
        SubstituiApostrofo(ValorOuDefeito(uniD, false, QVariant(QStringLiteral("Uni"))).toString().trimmed()), 3);
}

// Posts one line; false when a code of it is too long to be posted (named in
// the report, the line left unconverted).
bool LancaLinha(Chamada &c, const LinhaOrigem &l)
{
    LinhaMovProduto r;
    const std::optional<QString> codigo =
        Preenche(SubstituiApostrofo(l.codi.trimmed()), TamCodProduto, c.tamanhoCodigo, c.destino.Pagina(),
                 QStringLiteral("Codigo"), l);
    if (!codigo)
        return false;
    r.codigo = CodigoProdutoActual(c.destino, *codigo);
    const std::optional<Produto> produto = ProdutoDaLinha(c, l, r.codigo);
    // Before anything is written: the party may refuse the line.
    if (!PreencheTerceiro(c, l))
        return false;

    JanelaConversor &janela = frmConversor();
    janela.AcrescentaEstado(QStringLiteral("\r\n") + r.codigo + Contagem(c));
    janela.ProcessaEventos();

    if (c.numero.size() < 8) {
        int16_t largura = 8;
        QString zero = QStringLiteral("0");
        c.numero = PreencheTexto(c.numero, largura, zero);
    }

    const bool obra = l.num3 == QLatin1String("9006");
    r.descricao = l.nome;
    r.tipo = c.tipo;
    r.numero = c.numero;
    r.data = c.data;
    r.ano = c.ano;
    if (c.dataDaLinha || obra)
        DataDaLinha(l, c, r.data, r.ano);
    r.aplic = c.aplic;
    r.afectaCli = c.afectaCli;
    r.afectaFor = c.afectaFor;
    r.afectaStk = c.afectaStk;
    r.preco = l.pUni;
    if ((l.num2 == QLatin1String("TF") || l.num2 == QLatin1String("RT")) && r.preco.EhZero())
        r.preco = l.valo;
    r.quantNormal = l.quan;
    if (obra) {
        const bool devolucao = l.quan < Montante(0);
        r.tipo = devolucao ? QStringLiteral("DOB") : QStringLiteral("SOB");
        r.afectaStk = devolucao ? QStringLiteral("S-") : QStringLiteral("S+");
        r.quantNormal = devolucao ? -l.quan : l.quan;
    }
    r.sinal = SinalAfectaStk(c.afectaStk);
    r.descontoPer1 = l.desc1;
    r.descontoPer2 = l.desc2;
    r.descontoPer3 = l.desc3;
    r.ivaTaxa = l.iva;
    r.despesaPer = Montante::DeVariant(ValorOuDefeito(l.desp, true));
    CalculaValores(r);
    if (c.aplic == QLatin1String("FC") || c.aplic == QLatin1String("FF") || c.aplic == QLatin1String("ST"))
        r.ivaTabela = CodigoIva(c, r.ivaTaxa, c.aplic == QLatin1String("FC") ? QStringLiteral("V") : QStringLiteral("C"));

    if (PassoPrecos(c, r, produto))
        EscreveRelatorio(QStringLiteral("Entrada de Stock com Quantidade 0 (Custo = Preço)-> ") + r.codigo
                         + QStringLiteral(" - ") + l.nome + QStringLiteral(" (ZdPr03 nº ")
                         + QString::number(l.numRegisto) + QLatin1Char(')'));

    r.terceiro = c.terceiro;
    r.cliFor = c.cliFor;
    r.unidade = Unidade(l.uniD, c.destino.Pagina());
    r.vendedor = Vendedor(l.vend);
    r.prodDiversos = l.tPro > Montante(1) ? QStringLiteral("S") : QStringLiteral("N");
    if (c.modoGuia)
        r.qtyBase = r.quantNormal;
    const QString obraIdentifica = c.numero + c.terceiro + r.codigo + QString::number(l.numRegisto);
    r.identifica = obra ? obraIdentifica : ObtemGUID();
    const int64_t numRegisto = InsereMovProduto(c.destino, r);

    MarcaConvertido(c.origem, TabelaLinhas, l.numRegisto);
    // Every line of the call carries the same number: one step is enough.
    if (!c.serieAvancada) {
        AvancaSerie(c.destino, c.tipo, c.numero, c.data);
        c.serieAvancada = true;
    }

    if (c.modoGuia) {
        const int32_t copia = DuplicaRegisto(c.destino, QStringLiteral("MovProduto"), static_cast<int32_t>(numRegisto),
                                             QString(), QStringLiteral("HistoricoGuias"));
        RegistaDestino(QStringLiteral("HistoricoGuias"), copia);
        return true;
    }
    if (c.aplic != QLatin1String("FC") && c.aplic != QLatin1String("FF"))
        return true;

    // The stock-only companion of an invoice line.
    LinhaMovProduto s = r;
    s.tipo = (c.aplic == QLatin1String("FC") ? QStringLiteral("Z") : QStringLiteral("W")) + c.tipo.right(2);
    s.aplic = QStringLiteral("ST");
    s.afectaCli = s.afectaFor = QStringLiteral("NA");
    s.afectaStk = c.afectaStk;
    DataDaLinha(l, c, s.data, s.ano);
    s.preco = l.pUni;
    CalculaValores(s);
    PassoPrecos(c, s, produto);
    s.prodDiversos = QStringLiteral("");
    s.identifica = obra ? obraIdentifica : ObtemGUID();
    InsereMovProduto(c.destino, s);
    return true;
}

} // namespace

void LancaMovProduto(Ligacao &ligOrigem, Ligacao &ligDestino, const QString &tipo, QString &numero,
                     const QString &data, const QString &ano, QString &terceiro, const QString &cliFor,
                     const QString &num1, const QString &num2, const QString &num3,
                     const QString & /* dataOrigem: the lines are found by their key, not by it */,
                     const QString &codigoOrigem, const QString &aplic, const QString &afectaCli,
                     const QString &afectaFor, const QString &afectaStk, const QString &tipoOrigem, bool modoGuia,
                     bool dataDaLinha, bool soUmaLinha, int32_t numRegisto, const FiltroLinhas &daDocumento,
                     LinhasEscolhidas *escolhidas)
{
    std::vector<int32_t> numeros =
        escolhidas ? escolhidas->numeros
                   : NumerosDasLinhas(ligOrigem, cliFor, codigoOrigem, num1, num2, num3, tipoOrigem, numRegisto,
                                      daDocumento);
    // Tried once a run: a line refused before waits for the next run.
    if (const MemoriaExecucao *m = MemoriaExecucao::Actual(); m && !m->linhasRecusadas.empty())
        numeros.erase(std::remove_if(numeros.begin(), numeros.end(),
                                     [m](int32_t n) { return m->linhasRecusadas.count(n) > 0; }),
                      numeros.end());
    if (numeros.empty())
        return;

    Chamada c{ligOrigem, ligDestino, tipo, numero, data, ano, terceiro, cliFor, aplic, afectaCli, afectaFor,
              afectaStk, modoGuia, dataDaLinha, frmConversor().CodigoProdutoSubstituto(), QString(), false, {},
              ligDestino.TamanhoTexto(QStringLiteral("MovProduto"), QStringLiteral("Codigo")),
              ligDestino.TamanhoTexto(QStringLiteral("MovProduto"), QStringLiteral("Terceiro"))};
    c.linhas = soUmaLinha ? 1 : numeros.size();
    for (std::size_t inicio = 0; inicio < numeros.size(); inicio += LinhasPorLeitura) {
        const std::vector<LinhaOrigem> linhas = LeLinhas(ligOrigem, numeros, inicio);
        for (const LinhaOrigem &l : linhas) {
            ++c.linha;
            LinhasTentadas::Conta();
            OrigemConversao origem(TabelaLinhas, l.numRegisto);
            try {
                if (!LancaLinha(c, l)) {
                    if (escolhidas)
                        escolhidas->recusadas.push_back(l.numRegisto);
                    continue;
                }
            } catch (const ErroBD &e) {
                throw e.Acrescenta(QStringLiteral("\r\n(ZdPr03, NumRegisto ") + QString::number(l.numRegisto)
                                   + QLatin1Char(')'));
            }
            if (escolhidas)
                escolhidas->lancadas.push_back(l.numRegisto);
            if (soUmaLinha)
                return;
        }
    }
}
