#include "exactlyonce/DependenciasLinhas.h"

#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "common/Texto.h"
#include "db/Registos.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/DatasPrecosProdutos.h"
#include "exactlyonce/EmTransaccao.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

// What one row or command leaves for others to read, by what it is.
enum class Dado {
    FormasPagamento,
    Descontos,
    Vendedores,
    Bancos,
    Caixas,
    FamiliasClientes,
    Clientes,
    PontosClientes, // the loyalty settings set on clients
    Fornecedores,
    OutrosCredores, // rows of Fornece too, in their group
    GruposProdutos,
    FamiliasProdutos,
    Produtos,
    PrecosProdutos, // last purchase price, last cost, average cost
    CodigosProdutos, // codes a recoding changed
    Unidades,
    TiposMovimento,
    TiposEmUso, // the series, modules and classification of the types documents use
    DocumentosClientes,
    AberturaClientes, // the opening balances, documents of their own
    DocumentosFornecedores,
    DocumentosOutrosCredores,
    AberturaFornecedores,
    AberturaOutrosCredores,
    LinhasProdutos,
    MovimentosBancos,
    MovimentosCaixa,
    AtribuicoesClientes,
    AtribuicoesFornecedores, // the suppliers' and the other creditors'
    SaldosClientes, // a client document's balance, as an allocation or a reset leaves it
    SaldosFornecedores,
    HistoricoGuias,
    Pontos,
    // In the staging database: the code each group and family got, which the
    // products translate theirs by; each copy starts without them.
    EquivalenciaGrupos,
    EquivalenciaFamilias,
};

// How another's work on it comes back after a row's delete removed it.
enum class Volta {
    Pedida,   // its row or command is asked to run again (and named until it has)
    Mantida,  // the deleting row keeps it (gives it back to the rows it writes again)
    Recusada, // converting again cannot bring it back: the delete refuses
};

// Where a kind of data lives; `onde` picks its rows out of a table it shares.
// For the staging database, `onde` picks the rows that lack it, and
// `evidencia` is what its row leaves in the target once it has run (what
// says the row was meant to run before those reading it).
struct Descricao {
    Dado dado;
    const char *tabela;
    const char *onde;
    bool staging = false;
    Dado evidencia = Dado::FormasPagamento;
};

const Descricao Dados[] = {
    {Dado::FormasPagamento, "PagaComo", nullptr},
    {Dado::Descontos, "TabDescontosTabelados", nullptr},
    {Dado::Vendedores, "TabVendedor", nullptr},
    {Dado::Bancos, "Bancos", nullptr},
    {Dado::Caixas, "Caixas", nullptr},
    {Dado::FamiliasClientes, "TabFamCli", nullptr},
    {Dado::Clientes, "Clientes", nullptr},
    {Dado::PontosClientes, "Clientes", "ClientePontos = 1"},
    {Dado::Fornecedores, "Fornece", nullptr},
    {Dado::OutrosCredores, "Fornece", "Grupo = '002'"},
    {Dado::GruposProdutos, "TabGrupoPro", nullptr},
    {Dado::FamiliasProdutos, "TabFamPro", nullptr},
    {Dado::Produtos, "Produtos", nullptr},
    {Dado::PrecosProdutos, "Produtos", nullptr},
    {Dado::CodigosProdutos, "Produtos", nullptr},
    {Dado::Unidades, "TabUnidades", nullptr},
    {Dado::TiposMovimento, "TabTipoMov", nullptr},
    {Dado::TiposEmUso, "TabTipoMov",
     "Codigo in (select Tipo from MovCliente) or Codigo in (select Tipo from MovFornece) or Codigo in (select Tipo "
     "from MovProduto) or Codigo in (select Tipo from MovBanco) or Codigo in (select Tipo from MovCaixa)"},
    {Dado::DocumentosClientes, "MovCliente", nullptr},
    {Dado::AberturaClientes, "MovCliente", nullptr},
    {Dado::DocumentosFornecedores, "MovFornece", nullptr},
    {Dado::DocumentosOutrosCredores, "MovFornece", nullptr},
    {Dado::AberturaFornecedores, "MovFornece", nullptr},
    {Dado::AberturaOutrosCredores, "MovFornece", nullptr},
    {Dado::LinhasProdutos, "MovProduto", nullptr},
    {Dado::MovimentosBancos, "MovBanco", nullptr},
    {Dado::MovimentosCaixa, "MovCaixa", nullptr},
    {Dado::AtribuicoesClientes, "Atribui", "CliFor = 'C'"},
    {Dado::AtribuicoesFornecedores, "Atribui", "CliFor = 'F'"},
    {Dado::SaldosClientes, "MovCliente", nullptr},
    {Dado::SaldosFornecedores, "MovFornece", nullptr},
    {Dado::HistoricoGuias, "HistoricoGuias", nullptr},
    {Dado::Pontos, "PontosHistorico", nullptr},
    {Dado::EquivalenciaGrupos, "ZdTb10", "Equivalencia is null or Equivalencia = ''", true, Dado::GruposProdutos},
    {Dado::EquivalenciaFamilias, "ZdTb11", "Coda <> '' and (Equivalencia is null or Equivalencia = '')", true,
     Dado::FamiliasProdutos},
};

const Descricao &De(Dado d)
{
    return *std::find_if(std::begin(Dados), std::end(Dados), [&](const Descricao &x) { return x.dado == d; });
}

struct Escrita {
    Dado dado;
    Volta volta = Volta::Pedida;
};

// A row of the table list (by its key, upper case) or a command outside
// Passo 3 (by the key TrabalhosForaConversao and the refusals know it by).
struct Declaracao {
    const char *chave;
    std::vector<Escrita> preenche; // rows of its own
    std::vector<Escrita> acerta;   // columns it sets in rows another made
    std::vector<Dado> le;          // what others left, that it reads
};

using D = Dado;
constexpr Volta Mantida = Volta::Mantida;
constexpr Volta Recusada = Volta::Recusada;

// The one declaration. Rows first, in the list's order; then the loyalty
// points (keys no row of the list offers), then the commands after Passo 3.
// Every history row posts documents numbered by the types' series: a delete
// of the types would take the series and the classification with them.
const Declaracao Declaracoes[] = {
    {"PAGACOMO", {{D::FormasPagamento}}, {}, {}},
    {"TABDESCONTOSTABELADOS", {{D::Descontos}}, {}, {}},
    {"TABVENDEDOR", {{D::Vendedores}}, {}, {}},
    {"BANCOS", {{D::Bancos}}, {}, {}},
    {"CAIXAS", {{D::Caixas}}, {}, {}},
    {"TABFAMCLI", {{D::FamiliasClientes}}, {}, {}},
    {"CLIENTES", {{D::Clientes}}, {}, {}},
    {"FORNECE", {{D::Fornecedores}}, {}, {}},
    {"FORNECEOC", {{D::OutrosCredores}}, {}, {}},
    {"TABGRUPOPRO", {{D::GruposProdutos}, {D::EquivalenciaGrupos}}, {}, {}},
    {"TABFAMPRO", {{D::FamiliasProdutos}, {D::EquivalenciaFamilias}}, {}, {}},
    {"PRODUTOS", {{D::Produtos}}, {}, {D::EquivalenciaGrupos, D::EquivalenciaFamilias}},
    {"TABUNIDADES", {{D::Unidades}}, {}, {D::Produtos}},
    {"TABTIPOMOV", {{D::TiposMovimento}}, {}, {}},
    {"MOVCLIENTE",
     {{D::DocumentosClientes}, {D::LinhasProdutos}},
     {{D::PrecosProdutos, Mantida}, {D::TiposEmUso, Recusada}},
     {D::Clientes, D::Produtos, D::TiposMovimento, D::Vendedores}},
    {"MOVFORNECE",
     {{D::DocumentosFornecedores}, {D::LinhasProdutos}},
     {{D::PrecosProdutos, Mantida}, {D::TiposEmUso, Recusada}},
     {D::Fornecedores, D::Produtos, D::TiposMovimento}},
    {"MOVFORNECE_OC", {{D::DocumentosOutrosCredores}}, {{D::TiposEmUso, Recusada}}, {D::OutrosCredores, D::TiposMovimento}},
    {"MOVBANCO", {{D::MovimentosBancos}}, {{D::TiposEmUso, Recusada}}, {D::Bancos, D::TiposMovimento}},
    {"MOVCAIXA", {{D::MovimentosCaixa}}, {{D::TiposEmUso, Recusada}},
     {D::Caixas, D::FormasPagamento, D::TiposMovimento}},
    {"MOVPRODUTO", {{D::LinhasProdutos}}, {{D::PrecosProdutos, Mantida}, {D::TiposEmUso, Recusada}},
     {D::Produtos, D::TiposMovimento}},
    {"MOVCLIENTE_ATRIBUI", {{D::AtribuicoesClientes}}, {{D::SaldosClientes}}, {D::DocumentosClientes}},
    {"MOVFORNECE_ATRIBUI", {{D::AtribuicoesFornecedores}}, {{D::SaldosFornecedores}}, {D::DocumentosFornecedores}},
    {"MOVFORNECEOC_ATRIBUI",
     {{D::AtribuicoesFornecedores}},
     {{D::SaldosFornecedores}},
     {D::DocumentosOutrosCredores, D::OutrosCredores}},
    {"MOVPRODUTO_GUIAS",
     {{D::LinhasProdutos}, {D::HistoricoGuias}},
     {{D::PrecosProdutos, Mantida}, {D::TiposEmUso, Recusada}},
     {D::Clientes, D::Produtos, D::TiposMovimento}},
    {"MOVPRODUTO_INCONSISTENCIA",
     {{D::LinhasProdutos}},
     {{D::PrecosProdutos, Mantida}, {D::TiposEmUso, Recusada}},
     {D::Produtos, D::TiposMovimento}},
    {"ZDCL02", {{D::AberturaClientes}}, {{D::TiposEmUso, Recusada}}, {D::Clientes, D::TiposMovimento}},
    {"ZDFR02", {{D::AberturaFornecedores}}, {{D::TiposEmUso, Recusada}}, {D::Fornecedores, D::TiposMovimento}},
    {"ZDOC02", {{D::AberturaOutrosCredores}}, {{D::TiposEmUso, Recusada}}, {D::OutrosCredores, D::TiposMovimento}},
    {"ZDPR02", {{D::LinhasProdutos}}, {{D::PrecosProdutos, Mantida}, {D::TiposEmUso, Recusada}},
     {D::Produtos, D::TiposMovimento}},
    {"ZDCX02", {{D::MovimentosCaixa}}, {{D::TiposEmUso, Recusada}}, {D::Caixas, D::TiposMovimento}},
    {"ZDBC02", {{D::MovimentosBancos}}, {{D::TiposEmUso, Recusada}}, {D::Bancos, D::TiposMovimento}},
    // Reached by no row of the list, so never asked again: what they set on
    // a client a delete of the clients keeps.
    {"PONTOS", {{D::Pontos}}, {{D::PontosClientes, Mantida}}, {D::Clientes}},
    {"PONTOSCREDITOS", {{D::Pontos}}, {}, {D::PontosClientes}},
    // Passo 4: the classification is read again by every row that converts
    // (the documents take their type as it stands), but the types themselves
    // a delete cannot give back.
    {"CLASSIFICACAO",
     {},
     {{D::TiposEmUso, Recusada}, {D::DocumentosClientes, Mantida}, {D::DocumentosFornecedores, Mantida},
      {D::LinhasProdutos, Mantida}},
     {D::TiposMovimento, D::DocumentosClientes, D::AberturaClientes, D::DocumentosFornecedores,
      D::DocumentosOutrosCredores, D::AberturaFornecedores, D::AberturaOutrosCredores, D::LinhasProdutos}},
    // Passo 5. Asked again when a delete removes rows whose columns they set.
    {"CAMPOSVAZIOS",
     {},
     {{D::Clientes}, {D::Fornecedores}, {D::OutrosCredores}, {D::Produtos}, {D::DocumentosClientes},
      {D::DocumentosFornecedores}, {D::LinhasProdutos}},
     {D::Clientes, D::Fornecedores, D::OutrosCredores, D::Produtos, D::DocumentosClientes, D::AberturaClientes,
      D::DocumentosFornecedores, D::DocumentosOutrosCredores, D::AberturaFornecedores, D::AberturaOutrosCredores,
      D::LinhasProdutos}},
    {"PRECOSMEDIOS", {}, {{D::PrecosProdutos}, {D::LinhasProdutos}}, {D::Produtos, D::LinhasProdutos}},
    {"PRECOSCUSTO", {}, {{D::PrecosProdutos}, {D::LinhasProdutos}}, {D::Produtos, D::LinhasProdutos}},
    {"GUIASREMESSA", {}, {{D::HistoricoGuias}, {D::TiposMovimento}}, {D::LinhasProdutos, D::HistoricoGuias}},
    {"DATAFIMOBRAS", {}, {}, {D::LinhasProdutos}},
    // The conversion reads the source's codes through the recoding's record.
    {"RECODIFICACAO", {}, {{D::CodigosProdutos, Mantida}}, {D::Produtos, D::LinhasProdutos, D::HistoricoGuias}},
    // Passo 6 and the allocation tabs.
    {"SALDOS_C", {}, {{D::SaldosClientes}}, {D::DocumentosClientes, D::AberturaClientes, D::AtribuicoesClientes}},
    {"SALDOS_F",
     {},
     {{D::SaldosFornecedores}},
     {D::DocumentosFornecedores, D::DocumentosOutrosCredores, D::AberturaFornecedores, D::AberturaOutrosCredores,
      D::AtribuicoesFornecedores}},
    {"ACERTAR_C",
     {},
     {{D::AtribuicoesClientes}, {D::SaldosClientes}},
     {D::DocumentosClientes, D::AberturaClientes, D::AtribuicoesClientes}},
    {"ATRIBUICOES_C",
     {{D::AtribuicoesClientes}},
     {{D::SaldosClientes}},
     {D::DocumentosClientes, D::AberturaClientes, D::AtribuicoesClientes}},
    {"ATRIBUICOES_F",
     {{D::AtribuicoesFornecedores}},
     {{D::SaldosFornecedores}},
     {D::DocumentosFornecedores, D::DocumentosOutrosCredores, D::AberturaFornecedores, D::AberturaOutrosCredores,
      D::AtribuicoesFornecedores}},
};

const Declaracao *Declarada(const QString &chave)
{
    const QString k = chave.trimmed().toUpper();
    for (const Declaracao &d : Declaracoes)
        if (k == QLatin1String(d.chave))
            return &d;
    return nullptr;
}

bool Escreve(const Declaracao &d, Dado dado)
{
    const auto tem = [&](const std::vector<Escrita> &v) {
        return std::any_of(v.begin(), v.end(), [&](const Escrita &e) { return e.dado == dado; });
    };
    return tem(d.preenche) || tem(d.acerta);
}

bool NaTabela(Dado dado, const QString &tabela)
{
    const Descricao &x = De(dado);
    return !x.staging && tabela.compare(QLatin1String(x.tabela), Qt::CaseInsensitive) == 0;
}

// Whether the target holds any of it.
bool Existe(Ligacao &destino, Dado dado)
{
    const Descricao &x = De(dado);
    const QString tabela = QLatin1String(x.tabela);
    if (!destino.ExisteTabela(tabela))
        return false;
    Registos r;
    r.Abre(destino,
           QStringLiteral("select count(*) from ") + tabela
               + (x.onde ? QStringLiteral(" where ") + QLatin1String(x.onde) : QString()),
           Registos::Modo::Leitura);
    return !r.Fim() && r.Valor(0).toLongLong() > 0;
}

// Whether the staging copy lacks it.
bool FaltaNaStaging(Ligacao &staging, Dado dado)
{
    const Descricao &x = De(dado);
    const QString tabela = QLatin1String(x.tabela);
    if (!staging.EstaAberta() || !staging.ExisteTabela(tabela))
        return false;
    Registos r;
    r.Abre(staging, QStringLiteral("select count(*) from ") + tabela + QStringLiteral(" where ") + QLatin1String(x.onde),
           Registos::Modo::Leitura);
    return !r.Fim() && r.Valor(0).toLongLong() > 0;
}

// Each writer other than `chave` of the data of `tabela`, with how its work
// comes back.
struct Alheia {
    const Declaracao *quem;
    Escrita escrita;
};

std::vector<Alheia> EscritasAlheias(const QString &chave, const QString &tabela)
{
    std::vector<Alheia> r;
    const QString k = chave.trimmed().toUpper();
    for (const Declaracao &d : Declaracoes) {
        if (k == QLatin1String(d.chave))
            continue;
        for (const auto *v : {&d.preenche, &d.acerta})
            for (const Escrita &e : *v)
                if (NaTabela(e.dado, tabela))
                    r.push_back({&d, e});
    }
    return r;
}

// The rows of the table list come first in the declaration.
constexpr std::size_t LinhasDaLista = 31;

bool LinhaDaLista(const Declaracao *d)
{
    return d >= std::begin(Declaracoes) && d < std::begin(Declaracoes) + LinhasDaLista;
}

// The loyalty settings a clients' delete keeps, each by its client's code.
const char *const ColunasPontos[] = {"ClientePontos", "ControlaContaCorrente", "ValorIliq", "ValorDesc", "ValorIVA",
                                     "ValorCarrespondenteSoma", "ValorCarrespondenteSubtrai", "PontosSomaValor",
                                     "PontosSubtraiValor", "PedeConfirmacaoLancamentos", "ValorMinimoPontos",
                                     "TipoControloSoma", "TipoControloSubtrai", "TipoControloDevolve"};

const QString TabelaMantidos = QStringLiteral("ValoresMantidos");

// The data of `tabela` that other rows' or commands' work put there and that
// come back as `volta` says, each once.
std::vector<Dado> DadosAlheios(const QString &chave, const QString &tabela, Volta volta)
{
    std::vector<Dado> r;
    for (const Alheia &a : EscritasAlheias(chave, tabela))
        if (a.escrita.volta == volta && std::find(r.begin(), r.end(), a.escrita.dado) == r.end())
            r.push_back(a.escrita.dado);
    return r;
}

} // namespace

void PreparaValoresMantidos(Ligacao &destino)
{
    using T = DefinicaoColuna::Tipo;
    DefinicaoTabela t;
    t.nome = TabelaMantidos;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Tabela"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Codigo"), T::Texto, 60, false, true, {}},
        {QStringLiteral("Coluna"), T::Texto, 60, false, true, {}},
        {QStringLiteral("Valor"), T::Inteiro, 0, false, false, {}},
    };
    t.indices = {{QStringLiteral("IX_ValoresMantidos_Codigo"), {QStringLiteral("Tabela"), QStringLiteral("Codigo")}}};
    CriaTabelaEmFalta(destino, t);
}

void RegistaTabelaEsvaziada(Ligacao &destino, const QString &chave, const QString &tabela)
{
    const QString k = chave.trimmed().toUpper();
    QSet<QString> pedidas;
    for (const Alheia &a : EscritasAlheias(k, tabela)) {
        const QString quem = QLatin1String(a.quem->chave);
        // The commands of Passo 5 are asked by the tables they set (RegistaTabelasEliminadas).
        if (a.escrita.volta != Volta::Pedida || !LinhaDaLista(a.quem) || pedidas.contains(quem))
            continue;
        if (Existe(destino, a.escrita.dado)) {
            pedidas.insert(quem);
            PedeLinhaPorConverter(destino, quem, k, MotivoLinhaPorConverter::Eliminados, {});
        }
    }
    // The prices follow their entries' record and the codes the recoding's:
    // only the loyalty settings are kept here, each by its client's code.
    for (Dado d : DadosAlheios(k, tabela, Volta::Mantida)) {
        if (d != Dado::PontosClientes)
            continue;
        const Descricao &x = De(d);
        for (const char *coluna : ColunasPontos)
            destino.Executa(QStringLiteral("insert into ValoresMantidos (Seccao, Tabela, Codigo, Coluna, Valor) select "
                                           "?, ?, Codigo, ?, ")
                                + QLatin1String(coluna) + QStringLiteral(" from ") + QLatin1String(x.tabela)
                                + QStringLiteral(" where ") + QLatin1String(x.onde),
                            {k, QLatin1String(x.tabela), QLatin1String(coluna)});
    }
}

QString MotivoRecusaEliminacao(Ligacao &destino, const QString &chave)
{
    const Declaracao *linha = Declarada(chave);
    if (!linha)
        return {};
    QStringList tabelas;
    for (const Escrita &e : linha->preenche)
        if (!De(e.dado).staging && !tabelas.contains(QLatin1String(De(e.dado).tabela)))
            tabelas << QLatin1String(De(e.dado).tabela);
    for (const QString &tabela : std::as_const(tabelas))
        for (Dado d : DadosAlheios(chave, tabela, Volta::Recusada))
            if (Existe(destino, d))
            return QStringLiteral("a opção ") + OpcaoEliminar()
                   + QStringLiteral(" apagaria todos os tipos de movimento, também os que os documentos já convertidos "
                                    "usam, com as suas séries de numeração e a classificação do Passo 4, que converter "
                                    "de novo não repõe. Execute esta linha sem essa opção: acrescenta só os tipos em "
                                    "falta.");
    return {};
}

ValoresAReporDaLinha::ValoresAReporDaLinha(Ligacao &destino, const QString &chave, const QString &tabela)
    : destino_(destino), tabela_(tabela)
{
    for (Dado d : DadosAlheios(chave, tabela, Volta::Mantida)) {
        if (d == Dado::PrecosProdutos) {
            comEntradas_ = ProdutosComEntradas(destino);
            continue;
        }
        if (d != Dado::PontosClientes || !destino.ExisteTabela(TabelaMantidos))
            continue;
        Registos r;
        r.Abre(destino, QStringLiteral("select Codigo, Coluna, Valor from ValoresMantidos where Tabela = ?"),
               Registos::Modo::LeituraCompleta, {QLatin1String(De(d).tabela)});
        for (; !r.Fim(); r.MoveSeguinte()) {
            // Only a column of the declaration is named in a statement.
            const QString coluna = r.Valor(1).toString();
            const auto c = std::find_if(std::begin(ColunasPontos), std::end(ColunasPontos), [&](const char *x) {
                return coluna.compare(QLatin1String(x), Qt::CaseInsensitive) == 0;
            });
            if (c != std::end(ColunasPontos))
                valores_[ChaveComoBD(r.Valor(0).toString())].emplace_back(*c, r.Valor(2));
        }
    }
}

void ValoresAReporDaLinha::Repoe(const QString &codigo) const
{
    const QString k = ChaveComoBD(codigo);
    if (comEntradas_.contains(k))
        PrecosDasEntradasDoProduto(destino_, codigo);
    // Those it kept go when the row ends (DescartaValoresMantidos).
    if (const auto v = valores_.constFind(k); v != valores_.cend())
        for (const auto &[coluna, valor] : v.value())
            destino_.Executa(QStringLiteral("update ") + tabela_ + QStringLiteral(" set ") + QLatin1String(coluna)
                                 + QStringLiteral(" = ? where Codigo = ?"),
                             {valor, codigo});
}

void DescartaValoresMantidos(Ligacao &destino, const QString &chave)
{
    if (destino.ExisteTabela(TabelaMantidos))
        destino.Executa(QStringLiteral("delete from ValoresMantidos where Seccao = ?"), {chave.trimmed().toUpper()});
}

QStringList LinhasPedidasQueLe(Ligacao &destino, const QString &chave)
{
    QStringList r;
    const Declaracao *leitora = Declarada(chave);
    if (!leitora || leitora->le.empty())
        return r;
    const QString k = chave.trimmed().toUpper();
    for (const LinhaPorConverter &p : LeLinhasPorConverter(destino)) {
        if (p.motivo == MotivoLinhaPorConverter::Concluir || p.seccao == k || r.contains(p.seccao))
            continue;
        const Declaracao *escritora = Declarada(p.seccao);
        if (escritora && std::any_of(leitora->le.begin(), leitora->le.end(), [&](Dado d) { return Escreve(*escritora, d); }))
            r << p.seccao;
    }
    OrdenaPelaListaTabelas(r);
    return r;
}

QStringList LinhasEmFaltaNaCopia(Ligacao &destino, Ligacao &staging, const QString &chave)
{
    QStringList r;
    const Declaracao *leitora = Declarada(chave);
    if (!leitora)
        return r;
    for (Dado d : leitora->le) {
        const Descricao &x = De(d);
        if (!x.staging)
            continue;
        for (const Declaracao &escritora : Declaracoes)
            if (Escreve(escritora, d) && !r.contains(QLatin1String(escritora.chave)) && Existe(destino, x.evidencia)
                && FaltaNaStaging(staging, d))
                r << QLatin1String(escritora.chave);
    }
    OrdenaPelaListaTabelas(r);
    return r;
}

QStringList LinhasDeclaradas()
{
    QStringList r;
    for (std::size_t i = 0; i < LinhasDaLista; ++i)
        r << QLatin1String(Declaracoes[i].chave);
    return r;
}

QStringList LinhasQueDefinemPrecos()
{
    QStringList r;
    for (std::size_t i = 0; i < LinhasDaLista; ++i)
        if (Escreve(Declaracoes[i], Dado::PrecosProdutos))
            r << QLatin1String(Declaracoes[i].chave);
    return r;
}

QStringList TabelasAcertadas(const QString &chave)
{
    QStringList r;
    if (const Declaracao *d = Declarada(chave))
        for (const Escrita &e : d->acerta)
            if (const QString t = QLatin1String(De(e.dado).tabela); !De(e.dado).staging && !r.contains(t))
                r << t;
    return r;
}
